#pragma once
// The controller's threshold check: compares the live values of a pack with
// its parameter set and fixed temperature limits, and sets the cell, sensor,
// current and voltage states and the ten status flag bytes.
//
// A flag rises when its value crosses the limit and falls only when the value
// is back past the recovery value (hysteresis). Alarm and protection flags
// obey their enable switches (200-213, 230-244). Forced flags (ForceOn,
// ForceOff) override the result.
//
// Stored alarm records name a flag by its alarm code, counting the alarm and
// protection flags of status bytes 0 to 4 in order (Status[0] bits 0-5 are
// 1-6, Status[1] 7-14, Status[2] 15-22, Status[3] 23-30, Status[4] bits 0-5
// 31-36; so 1 is CellOverVoltageAlarm, 7 CellOverVoltageProtect, 31
// ReverseChargeProtect).

#include "sim/SimPack.h"

#include <vector>

namespace SimAlarms {

// Runs the check on the pack's current values, updates Alarm and Latched and
// returns the alarm codes of flags that were off and are now on.
std::vector<quint8> Evaluate(TSimPack &pack);

// Alarm code of a flag, or 0 when the flag is not recorded as an alarm.
quint8 AlarmCode(int byte, int bit);
// The flag of an alarm code; false when no flag has that code.
bool FlagOfCode(int code, int &byte, int &bit);

} // namespace SimAlarms
