#pragma once
// Live records whose every field holds the value with the longest text the
// protocol can carry (6553.5 V, -3276.8 A, 655.35 Ah, 65535 mV, 65495 °C,
// -2147483.648 kΩ, state "??", ...). The panels size their columns by them,
// so no value ever shows cut short, whatever a controller sends.

#include "core/UPSDef.h"

namespace WidestValues {

RPackAnalog Analog(quint8 pack);
RPackAlarm Alarm(quint8 pack);
// A device code of the protocol's longest length (30 characters), of the
// widest letter.
QString DeviceCode();

} // namespace WidestValues
