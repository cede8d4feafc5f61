// libFuzzer target: arbitrary bytes as the settings files the program reads
// at start: BMS.ini (RSettings::Read) when the first byte is
// even, ports.ini (the extra devices and port numbers of SerialPorts) when
// it is odd. The rest of the input is the file. Every value read must come
// out clamped to what the program can use.

#include "FuzzFiles.h"

#include "core/UPSDef.h"
#include "model/Settings.h"
#include "platform/SerialPorts.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // ports.ini lives in the configuration folder: the scratch folder here.
    qputenv("XDG_CONFIG_HOME", FuzzFiles::Folder().toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray file = FuzzFiles::Bytes(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        const QString ini = FuzzFiles::Folder() + QStringLiteral("/BMS.ini");
        FuzzFiles::Write(ini, file);
        const RSettings read = RSettings::Read(ini);
        const bool packReadOk = read.PackRead == AutoAddress || (read.PackRead >= 1 && read.PackRead <= read.PackCount);
        if (read.TextKind < 0 || read.TextKind > 2 || read.PackCount < 1 || read.PackCount > MaxPacks || !packReadOk
            || read.Port < 1 || read.Port > ComPortRange::Last)
            __builtin_trap();
        if (read.SpreadLimit < 0 || read.SpreadLimit > MaxSpreadLimit)
            __builtin_trap();
    } else {
        FuzzFiles::Write(FuzzFiles::Folder() + QStringLiteral("/velmora/ports.ini"), file);
        (void)SerialPorts::ExtraDevices();
    }
    return 0;
}
