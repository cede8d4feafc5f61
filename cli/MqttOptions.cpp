/*
 * Declares and checks the mqtt options and reads the broker password. Declare adds the options to
 * the parser. Parse runs after parsing, writes each accepted value into RMqttOptions and stops at
 * the first bad one with its message in `error`, which is set only when it returns false.
 * ReadPassword runs later and takes the password from --password-file, from a credential file, or
 * from an environment variable, in that order.
 */
#include "cli/MqttOptions.h"

#include "platform/RegularFile.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

namespace {

// The upper bounds of --queue and --offline-after; both must be at least 1.
constexpr int MaxQueueLimit = 1'000'000;
constexpr int MaxOfflineAfter = 1000;

// Lets each check set the message and return false in one statement.
bool fail(QString &error, const QString &text)
{
    error = text;
    return false;
}

bool portNumber(const QString &text, int &port)
{
    bool ok = false;
    // Base 10 only, so "0x50" is refused, and 0 is outside the range.
    port = text.toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535;
}

// A prefix may have several levels ("site/velmora") but no wildcard and no empty level.
bool validPrefix(const QString &prefix)
{
    // split keeps empty parts, so "a//b", "/a" and "a/" all fail, and so does any level with a
    // wildcard or a NUL.
    if (prefix.isEmpty())
        return false;
    for (const QString &level : prefix.split(QLatin1Char('/')))
        if (level.isEmpty() || level.contains(QLatin1Char('+')) || level.contains(QLatin1Char('#'))
            || level.contains(QChar(0)))
            return false;
    return true;
}

bool readableFile(const QString &path)
{
    const QFileInfo info(path);
    // Checked when the options are parsed; ReadPassword opens the password file again later.
    return info.isFile() && info.isReadable();
}

} // namespace

namespace MqttOptions {

void Declare(QCommandLineParser &p)
{
    // The defaults named in the help texts are not applied here: Parse leaves a field as it was
    // when its option is absent.
    p.addOption({"broker", "mqtt: broker as HOST or HOST:PORT.", "host[:port]"});
    p.addOption({"topic-prefix", "mqtt: first topic level(s) (default velmora).", "prefix"});
    p.addOption(
        {"name", "mqtt: installation name (default: kept per port, first taken from a pack's device code).", "name"});
    p.addOption({"qos", "mqtt: 0 or 1 (default 1).", "qos"});
    p.addOption({"username", "mqtt: user name at the broker.", "user"});
    p.addOption({"password-file", "mqtt: file whose first line is the password.", "file"});
    p.addOption({"cafile", "mqtt: connect with TLS, trusting this CA certificate file.", "file"});
    p.addOption({"queue", "mqtt: samples kept while the broker is away (default 5000).", "n"});
    p.addOption({"cells", "mqtt: one Home Assistant sensor per cell voltage."});
    p.addOption({"offline-after", "mqtt: failed sweeps in a row before a pack shows as unavailable (default 3).", "n"});
}

bool ParseBroker(const QString &text, RMqttOptions &o, QString &error)
{
    const QString t = text.trimmed();
    const QString form = QStringLiteral("--broker: HOST or HOST:PORT (port 1-65535)");
    // The whole text is the host unless a port is split off. `port` stays null when none is given,
    // which leaves Port at 0.
    QString host = t, port;
    // The bracketed form carries IPv6 hosts: "[::1]:1884" gives host "::1" and port "1884", and
    // "[::1]" gives no port.
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return fail(error, form);
        host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return fail(error, form);
            port = rest.mid(1);
        }
    } else if (t.count(QLatin1Char(':')) == 1) {
        host = t.section(QLatin1Char(':'), 0, 0);
        port = t.section(QLatin1Char(':'), 1);
    }
    if (host.isEmpty() || host.contains(QLatin1Char(' ')))
        return fail(error, form);
    o.Host = host;
    // Port 0 stands for no port given.
    o.Port = 0;
    if (!port.isNull() && !portNumber(port, o.Port))
        return fail(error, form);
    return true;
}

bool Parse(const QCommandLineParser &p, RMqttOptions &o, QString &error)
{
    if (!p.isSet("broker"))
        return fail(error, QStringLiteral("mqtt needs --broker HOST[:PORT]"));
    if (!ParseBroker(p.value("broker"), o, error))
        return false;
    if (p.isSet("topic-prefix")) {
        o.TopicPrefix = p.value("topic-prefix").trimmed();
        if (!validPrefix(o.TopicPrefix))
            return fail(error, QStringLiteral("--topic-prefix: topic levels without +, # or empty levels"));
    }
    if (p.isSet("name")) {
        // A name with nothing left after cleaning, such as "!!!", is refused.
        o.Name = CleanName(p.value("name"));
        if (o.Name.isEmpty())
            return fail(error, QStringLiteral("--name: use letters, digits, - or _"));
    }
    if (p.isSet("qos")) {
        const QString q = p.value("qos").trimmed();
        // Only the exact text "0" or "1" after trimming is accepted; "01" is refused.
        if (q != QLatin1String("0") && q != QLatin1String("1"))
            return fail(error, QStringLiteral("--qos: 0 or 1"));
        o.Qos = q.toInt();
    }
    if (p.isSet("queue")) {
        bool ok = false;
        o.QueueLimit = p.value("queue").trimmed().toInt(&ok);
        if (!ok || o.QueueLimit < 1 || o.QueueLimit > MaxQueueLimit)
            return fail(error, QStringLiteral("--queue: from 1 to %1 samples").arg(MaxQueueLimit));
    }
    if (p.isSet("offline-after")) {
        bool ok = false;
        o.OfflineAfter = p.value("offline-after").trimmed().toInt(&ok);
        if (!ok || o.OfflineAfter < 1 || o.OfflineAfter > MaxOfflineAfter)
            return fail(error, QStringLiteral("--offline-after: from 1 to %1 sweeps").arg(MaxOfflineAfter));
    }
    // CellSensors and Username are always assigned, unlike the options above. Username is empty
    // when its option is absent.
    o.CellSensors = p.isSet("cells");
    o.Username = p.value("username");
    if (p.isSet("username") && o.Username.isEmpty())
        return fail(error, QStringLiteral("--username needs a name"));
    // A password file needs a user name and must be readable now. ReadPassword checks it again
    // when it opens the file.
    if (p.isSet("password-file")) {
        o.PasswordFile = p.value("password-file");
        if (o.Username.isEmpty())
            return fail(error, QStringLiteral("--password-file needs --username"));
        if (!readableFile(o.PasswordFile))
            return fail(error, QStringLiteral("--password-file: cannot read %1").arg(o.PasswordFile));
    }
    if (p.isSet("cafile")) {
        o.CaFile = p.value("cafile");
        if (!readableFile(o.CaFile))
            return fail(error, QStringLiteral("--cafile: cannot read %1").arg(o.CaFile));
    }
    return true;
}

QString CleanName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Every character outside ASCII letters, digits, '-' and '_' becomes '_', and leading and
    // trailing underscores are then stripped. For example, " My Site! " gives "My_Site".
    for (QChar c : text.trimmed()) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_');
        out += keep ? c : QLatin1Char('_');
    }
    while (out.startsWith(QLatin1Char('_')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    return out;
}

QString CredentialFile()
{
    // This is the folder a service manager such as systemd names for a service's credentials. Only
    // the file's existence is checked here.
    const QString folder = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (folder.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + QLatin1String(CredentialName);
    return QFileInfo::exists(path) ? path : QString();
}

bool ReadPassword(const RMqttOptions &o, QString &password, QString &error)
{
    password.clear();
    // Without a user name no password is read at all, and `password` stays empty.
    if (o.Username.isEmpty())
        return true;
    const QString file = o.PasswordFile.isEmpty() ? CredentialFile() : o.PasswordFile;
    if (file.isEmpty()) {
        // With neither file, the password comes from the environment and is empty when the
        // variable is not set.
        password = qEnvironmentVariable(PasswordVariable);
        return true;
    }
    // Opened without waiting: a FIFO put there since the options were read is refused.
    QFile f(file);
    if (const QString reason = RegularFile::Open(f, QIODevice::ReadOnly); !reason.isEmpty())
        return fail(error, QStringLiteral("cannot read the password file %1: %2").arg(file, reason));
    constexpr qint64 MaxLine = 4096;
    // Only a bounded first line is read. Every '\n' and '\r' in it is removed, so both LF and CRLF
    // endings give the bare password.
    const QByteArray first = f.readLine(MaxLine);
    password = QString::fromUtf8(first).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return true;
}

} // namespace MqttOptions
