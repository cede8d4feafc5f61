#pragma once
// What the mqtt mode publishes, as topic and payload:
//   PREFIX/NAME/status              "online" / "offline" (retained; "offline" is the last will)
//   PREFIX/NAME/packN/state         one JSON object per sample, the fields of poll --json
//                                   plus "sample", a running number per pack
//   PREFIX/NAME/packN/availability  "online" while the pack answers, else "offline" (retained)
//   homeassistant/.../config        Home Assistant discovery, one device per pack (retained)

#include "cli/CliLiveReport.h"
#include "cli/MqttOutbox.h"

#include <QString>

#include <vector>

// What the controller says about itself; the device of a pack in Home Assistant.
struct RPackIdentity
{
    quint8 Pack = 0;
    QString DeviceCode;   // trimmed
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

// Discovery configs of one pack: its sensors and one binary sensor per
// protection flag, captions in the current language.
std::vector<RMqttMessage> Discovery(const RMqttNames &names, const RPackIdentity &identity);

} // namespace MqttMessages
