#pragma once
// Live records with realistic values for widget tests, benchmarks and
// screenshots: a 16-cell LFP pack at rest or charging, or a 256-cell pack.

#include "core/UPSDef.h"

namespace AnalogSample {

// A pack of `cells` cells (1..256) and `sensors` temperatures (0..48) with
// plausible, slightly varying values; `step` varies the values from record
// to record (cycle count = step) and the poll time (one second per step from
// 2024-03-05 14:07:09).
RPackAnalog Pack(quint8 packNo, int cells = 16, int sensors = 4, int step = 0);

} // namespace AnalogSample
