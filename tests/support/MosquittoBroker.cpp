/*
 * Runs a private mosquitto process for tests. Start writes a configuration file into the temporary
 * folder, launches the program on it and polls the loopback port until it accepts connections.
 * Stop terminates the process, and kills it if it does not end in time. The port is picked once
 * through a throwaway socket and reused on later Starts.
 */
#include "MosquittoBroker.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <pwd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

QString MosquittoBroker::ProgramPath()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_MOSQUITTO");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/sbin/mosquitto") : fromEnv;
}

MosquittoBroker::~MosquittoBroker() { Stop(); }

quint16 MosquittoBroker::FreePort()
{
    // Binding to port 0 lets the kernel choose a port, and getsockname reads that choice back. The
    // result is 0 when socket, bind or getsockname fails.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        ::close(s);
    return port;
}

bool MosquittoBroker::Listening(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    const sockaddr_in a = loopback(port);
    // A successful connect means something is listening; the connection is closed at once.
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

bool MosquittoBroker::Start(int timeoutMs)
{
    if (!Dir.isValid())
        return false;
    // Only the first Start picks a port; a restart reuses it, so clients reconnect to the same
    // address.
    if (PortNo == 0)
        PortNo = FreePort();
    const QString path = Dir.filePath(QStringLiteral("mosquitto.conf"));
    QFile conf(path);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Started as root, mosquitto would drop to its own user, who cannot read
    // this folder (password and certificate files); it keeps ours instead.
    const passwd *self = ::getpwuid(::getuid());
    QStringList lines{QStringLiteral("user %1").arg(QString::fromLocal8Bit(self ? self->pw_name : "root")),
                      QStringLiteral("listener %1 127.0.0.1").arg(PortNo), QStringLiteral("log_dest stderr"),
                      QStringLiteral("log_type error"), QStringLiteral("log_type warning")};
    // "allow_anonymous true" is added only when no extra line begins with allow_anonymous, so a
    // test's own setting is the only one in the file.
    bool anonymousSet = false;
    for (const QString &line : Extra) {
        // %DIR% is replaced in a copy; Extra keeps the placeholder for the next Start.
        lines << QString(line).replace(QStringLiteral("%DIR%"), Dir.path());
        anonymousSet = anonymousSet || line.startsWith(QStringLiteral("allow_anonymous"));
    }
    if (!anonymousSet)
        lines << QStringLiteral("allow_anonymous true");
    conf.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    conf.close();

    // Merged channels put the broker's stderr log into what Output() reads.
    Proc.setProcessChannelMode(QProcess::MergedChannels);
    Proc.start(ProgramPath(), {QStringLiteral("-c"), path});
    if (!Proc.waitForStarted(timeoutMs))
        return false;
    // A fresh timeoutMs budget covers the listening wait, on top of the time spent starting.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A broker that has already exited, for instance over its configuration, fails at once
        // instead of waiting out the deadline.
        if (Proc.state() != QProcess::Running)
            return false;
        if (Listening(PortNo))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool MosquittoBroker::Stop(int timeoutMs)
{
    if (Proc.state() == QProcess::NotRunning)
        return true;
    Proc.terminate();
    if (Proc.waitForFinished(timeoutMs))
        return true;
    // The kill comes only after terminate timed out; false tells the caller the stop was not
    // graceful.
    Proc.kill();
    Proc.waitForFinished();
    return false;
}
