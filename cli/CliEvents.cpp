/*
 * Turns each pack event into either a JSON object nested under "event" or one text line, choosing
 * per event by the output mode.
 */
#include "cli/CliEvents.h"

#include "model/JsonTime.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

namespace CliEvents {

QJsonObject ToJson(const RPackEvent &e, quint8 address)
{
    // The raw old and new values are carried beside their texts, and the bus address is passed in
    // because the event record does not hold it.
    return {{"event",
             QJsonObject{
                 {"time", JsonTime::Text(e.Time)},
                 {"pack", e.PackNo},
                 {"address", address},
                 {"item", PackEvents::ItemName(e)},
                 {"text", PackEvents::ItemText(e)},
                 {"old", e.Old},
                 {"new", e.New},
                 {"oldText", PackEvents::OldText(e)},
                 {"newText", PackEvents::NewText(e)},
             }}};
}

QString ToText(const RPackEvent &e)
{
    // For pack 3 this gives "Pack No. 03 <events title>: <yyyy-MM-dd hh:mm:ss>  <item>  <change>".
    // The pack number is zero-padded to two digits.
    return QStringLiteral("Pack No. %1 %2: %3  %4  %5")
        .arg(e.PackNo, 2, 10, QLatin1Char('0'))
        .arg(TTextOper().GetText(TextId::EventsTitle), e.Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             PackEvents::ItemText(e), PackEvents::ChangeText(e));
}

void Print(const TCliOutput &out, const std::vector<RPackEvent> &events, quint8 address)
{
    for (const RPackEvent &e : events) {
        if (out.Json())
            out.Object(ToJson(e, address));
        else
            out.Line(ToText(e));
    }
}

} // namespace CliEvents
