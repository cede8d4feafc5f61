#pragma once
// What poll prints for the alarm events of a pack: every change of an alarm,
// protection or status flag or of a state code since the pack's last alarm
// state, as a text line or one JSON object {"event": {...}} each. The JSON
// carries the pack's bus address, as poll's own lines do.

#include "cli/CliOutput.h"
#include "model/PackEvents.h"

#include <QJsonObject>

namespace CliEvents {

QJsonObject ToJson(const RPackEvent &event, quint8 address);
QString ToText(const RPackEvent &event);
void Print(const TCliOutput &out, const std::vector<RPackEvent> &events, quint8 address);

} // namespace CliEvents
