// libFuzzer target: velmora-cli's command line (CliOptions::Parse). The input
// is the argument list, one argument per NUL-separated part, after the
// program name. A run it accepts must have options the commands can use.

#include "cli/CliOptions.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

QStringList arguments(const std::uint8_t *data, std::size_t size)
{
    QStringList args{QStringLiteral("velmora-cli")};
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &part : bytes.split('\0'))
        args << QString::fromUtf8(part);
    return args;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const RCliParse parsed = CliOptions::Parse(arguments(data, size));
    if (parsed.Result == RCliParse::Usage && parsed.Error.isEmpty())
        __builtin_trap(); // a refusal always says why
    if (parsed.Result != RCliParse::Run)
        return 0;
    const RCliOptions &o = parsed.Options;
    if (o.Pack < 1 || o.Pack > MaxPacks || o.Language > 2 || o.PortNumber > 16)
        __builtin_trap();
    if (o.PortNumber == 0 && o.PortPath.isEmpty() && o.Command != TCliCommand::Ports)
        __builtin_trap(); // a command that talks to a pack names its port
    for (const RPackTarget &t : CliOptions::SweepTargets(o)) {
        if (t.Pack < 1 || t.Pack > MaxPacks)
            __builtin_trap();
    }
    return 0;
}
