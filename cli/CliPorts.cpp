/*
 * Lists the serial ports the serial layer finds, each with its device name, as one JSON object or
 * as one text line per port. In text mode an empty list gives a notice on standard error, and the
 * exit status is 0 in every case.
 */
#include "cli/CliPorts.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/SerialPorts.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace CliPorts {

int Run(const TCliOutput &out)
{
    std::array<quint8, 16> ports{};
    qint32 count = 0;
    COM_FindSerial(ports.data(), &count);
    // The reported count is clamped to the 16 slots of the array, so a count outside 0..16 never
    // reads past it; a reported 20, for example, lists 16 ports.
    count = std::clamp<qint32>(count, 0, qint32(ports.size()));
    QJsonArray list;
    for (qint32 i = 0; i < count; ++i) {
        const QString device = COM_DeviceName(ports[size_t(i)]);
        if (out.Json())
            list.append(QJsonObject{{"port", ports[size_t(i)]}, {"device", device}});
        else
            out.Line(QStringLiteral("%1  %2").arg(ports[size_t(i)], 2).arg(device));
    }
    if (out.Json())
        out.Object({{"ports", list}});
    else if (count == 0)
        out.ErrorLine(TTextOper().GetText(TextId::NoSerialDevice));
    return 0;
}

} // namespace CliPorts
