#pragma once
// mqtt: a headless gateway. Polls the packs exactly as poll does and
// publishes each pack's state to an MQTT broker after its cycle, with a
// retained online/offline status (offline is the last will), per-pack
// availability and Home Assistant discovery (see MqttMessages.h).
//
// Only reads are sent to the packs. The installation name defaults to the
// device code of the first pack that answers. The broker going away never
// holds up polling: samples wait in a bounded queue (TMqttPublisher).
// Exit status: 0 done, 1 when the broker could not be used at the start or
// samples were lost (dropped from a full queue or undelivered at the end).

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliMqtt {

int Run(TCliSession &session, const TCliOutput &out);

} // namespace CliMqtt
