#pragma once
// Figures derived from one pack's live records: how many cells and sensors it
// reports, and how many of its alarm and protection flags are set.

#include "core/UPSDef.h"

// Cells and temperature sensors the pack reports: up to the last one with a
// value or a state. The records carry fixed-size arrays, so slots past that
// are those the pack left out.
int ReportedCells(const RPackAnalog &analog, const RPackAlarm &alarm);
int ReportedTemperatures(const RPackAnalog &analog, const RPackAlarm &alarm);

// Flags of the given style (alarm or protection) that are set.
int ActiveFlags(const RPackAlarm &alarm, FlagStyle style);
