// libFuzzer target: arbitrary file bytes through the parameter-file reader
// (ReadParameterData), as a .prt file chosen by the user reaches it: line
// splitting, byte-order mark, number and value parsing, the range check of
// each value and the store into the set.

#include "model/ParameterFile.h"
#include "core/ParameterInfo.h"
#include "model/ValueRange.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const RParameter fresh = [] {
        RParameter s;
        TParameterInfo().InitParameter(1, s);
        return s;
    }();
    RParameter set = fresh;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RParameterLines lines;
    const QString error = ReadParameterData(set, buffer, QStringLiteral("fuzz.prt"), &lines);
    // Whatever the bytes, every value stored is one its field can carry.
    for (quint8 number : lines.Numbers) {
        const RParameterKind &kind = set.Items[number];
        if (const auto range = ValueRange::Allowed(kind, false); range && !range->Contains(kind.Value))
            __builtin_trap();
    }
    (void)error;
    return 0;
}
