// libFuzzer target: arbitrary bytes as the settings files the program reads
// at start: BMS.ini (ReadSettings, ReadSpreadLimit) when the first byte is
// even, ports.ini (the extra devices and port numbers of SerialPorts) when
// it is odd. The rest of the input is the file. Every value read must come
// out clamped to what the program can use.

#include "FuzzFiles.h"

#include "core/UPSDef.h"
#include "model/UPSPublic.h"
#include "platform/SerialPorts.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // ports.ini lives in the configuration folder: the scratch folder here.
    qputenv("XDG_CONFIG_HOME", FuzzFiles::Folder().toLocal8Bit());
    AppPath = FuzzFiles::Folder() + QLatin1Char('/');
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray file = FuzzFiles::Bytes(data + 1, size - 1);
    if ((data[0] & 1) == 0) {
        FuzzFiles::Write(SettingsFile(), file);
        ReadSettings();
        const bool packReadOk = PackRead == AutoAddress || (PackRead >= 1 && PackRead <= PackCount);
        if (TextKind > 2 || PackCount < 1 || PackCount > MaxPacks || !packReadOk || Port < 1 || Port > 16)
            __builtin_trap();
        const int limit = ReadSpreadLimit();
        if (limit < 0 || limit > MaxSpreadLimit)
            __builtin_trap();
    } else {
        FuzzFiles::Write(FuzzFiles::Folder() + QStringLiteral("/velmora/ports.ini"), file);
        (void)SerialPorts::ExtraDevices();
    }
    return 0;
}
