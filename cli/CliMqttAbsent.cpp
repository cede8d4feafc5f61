// mqtt in a build without an MQTT client library (a Windows build made where
// libmosquitto could not be built): the mode is known, but it says that it
// cannot publish instead of polling for nothing.

#include "cli/CliMqtt.h"

namespace CliMqtt {

int Run(TCliSession &, const TCliOutput &out)
{
    return out.Fail(QStringLiteral("this build of velmora-cli has no MQTT support; "
                                   "run the MQTT gateway (velmora-cli mqtt) on Linux"));
}

} // namespace CliMqtt
