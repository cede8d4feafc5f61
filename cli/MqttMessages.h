#pragma once
// What the mqtt mode publishes, as topic and payload:
//   PREFIX/NAME/status              "online" / "offline" (retained; "offline" is the last will)
//   PREFIX/NAME/packN/state         one JSON object per sample, the fields of poll --json
//                                   plus "sample", a running number per pack; a read that
//                                   failed gives null for its part ("analog" or "alarm"),
//                                   never the zeros of the cleared record
//   PREFIX/NAME/packN/availability  "online" while the pack answers, "offline" after
//                                   several failed sweeps in a row (retained)
//   homeassistant/.../config        Home Assistant discovery, one device per pack (retained);
//                                   an empty retained config removes an entity again
//
// The Home Assistant templates render nothing for a part that is null, and
// Home Assistant keeps an entity's last value on an empty rendering: one
// failed read neither zeroes nor blanks the entities.

#include "cli/CliLiveReport.h"
#include "cli/MqttOutbox.h"

#include <QString>

#include <vector>

// What the controller says about itself; the device of a pack in Home Assistant.
struct RPackIdentity
{
    quint8 Pack = 0;
    QString DeviceCode; // trimmed
    QString DeviceName;
    QString Manufacturer;
    quint16 SoftwareVersion = 0;

    bool operator==(const RPackIdentity &) const = default;
};

struct RMqttNames
{
    QString Prefix;
    QString Name; // cleaned for topics
};

namespace MqttMessages {

inline constexpr char DiscoveryPrefix[] = "homeassistant";
inline constexpr char Online[] = "online";
inline constexpr char Offline[] = "offline";

QByteArray StatusTopic(const RMqttNames &names);
QByteArray StateTopic(const RMqttNames &names, quint8 pack);
QByteArray AvailabilityTopic(const RMqttNames &names, quint8 pack);

// One sample of a pack; `sample` counts the pack's samples from 1.
RMqttMessage State(const RMqttNames &names, const RLivePoll &poll, quint64 sample);

// Discovery configs of one pack: its sensors, its state and flag binary
// sensors, and with `cellSensors` > 0 one sensor per cell up to that count;
// captions in the current language. The device is named after the pack's
// device code.
std::vector<RMqttMessage> Discovery(const RMqttNames &names, const RPackIdentity &identity, int cellSensors = 0);

// Whether a retained topic is one this gateway publishes for `pack` under
// `names` (its availability or one of its discovery configs).
bool BelongsToPack(const RMqttNames &names, quint8 pack, const QByteArray &topic);

} // namespace MqttMessages
