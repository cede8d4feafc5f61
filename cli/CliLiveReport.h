#pragma once
// What poll prints for one pack: the values of the live panels (pack values,
// temperatures, cell voltages with state and balancing, highest and lowest
// cell) and the set status flags by name, as text or as one JSON object.

#include "cli/CliOutput.h"
#include "core/UPSDef.h"

#include <QJsonObject>

struct RLivePoll
{
    quint8 Address = 0;
    quint8 AnalogResult = 0;
    quint8 AlarmResult = 0;
    RPackAnalog Analog;
    RPackAlarm Alarm;
};

namespace CliLiveReport {

QJsonObject ToJson(const RLivePoll &poll);
void PrintText(const TCliOutput &out, const RLivePoll &poll);
void Print(const TCliOutput &out, const RLivePoll &poll);

} // namespace CliLiveReport
