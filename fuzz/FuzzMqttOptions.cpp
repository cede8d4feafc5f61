// libFuzzer target: the options of `velmora-cli mqtt` (MqttOptions::Parse,
// ParseBroker, CleanName). The input is the argument list, NUL-separated;
// its first part is also given to ParseBroker and CleanName on its own.

#include "cli/MqttOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdint>

namespace {

bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

// A clean name holds only name characters, no '_' at either end, and stays
// the same when cleaned again.
void checkClean(const QString &name)
{
    for (QChar c : name) {
        if (!isNameCharacter(c))
            __builtin_trap();
    }
    if (name.startsWith(u'_') || name.endsWith(u'_') || MqttOptions::CleanName(name) != name)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');
    const QString first = QString::fromUtf8(parts.value(0));

    checkClean(MqttOptions::CleanName(first));
    RMqttOptions broker;
    QString error;
    if (MqttOptions::ParseBroker(first, broker, error)) {
        if (broker.Host.isEmpty() || broker.Port < 0 || broker.Port > 65535)
            __builtin_trap();
    } else if (error.isEmpty()) {
        __builtin_trap();
    }

    QStringList args{QStringLiteral("velmora-cli")};
    for (const QByteArray &part : parts)
        args << QString::fromUtf8(part);
    QCommandLineParser parser;
    MqttOptions::Declare(parser);
    if (!parser.parse(args))
        return 0;
    RMqttOptions o;
    if (!MqttOptions::Parse(parser, o, error)) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (o.Qos < 0 || o.Qos > 1 || o.QueueLimit < 1 || o.Port < 0 || o.Port > 65535)
        __builtin_trap();
    if (!o.Name.isEmpty())
        checkClean(o.Name);
    return 0;
}
