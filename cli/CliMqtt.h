#pragma once
// mqtt: a headless gateway. Polls the packs exactly as poll does and
// publishes each pack's state to an MQTT broker after its cycle, with a
// retained online/offline status (offline is the last will), per-pack
// availability and Home Assistant discovery (see MqttMessages.h).
//
// Only reads are sent to the packs. The installation name is --name, else
// the name kept for this port (TMqttGatewayRecord), else the device code of
// the first pack that answers, then kept. Retained topics the gateway no
// longer serves (a pack beyond --packs, a former name, entities gone) are
// emptied so Home Assistant removes them. A pack turns unavailable only after
// --offline-after failed sweeps in a row; the log says when a pack is lost
// and back, and counts failed sweeps every quarter of an hour, rather than a
// line per failed read. The broker going away never holds up polling:
// samples wait in a bounded queue (TMqttPublisher).
// Exit status: 0 done, 1 when the broker could not be used at the start or
// samples were lost (dropped from a full queue or undelivered at the end).

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliMqtt {

int Run(TCliSession &session, const TCliOutput &out);

} // namespace CliMqtt
