#pragma once
// poll: reads the analog values and then the alarm state of the chosen pack
// (with "Auto" pack 1, then pack 2), as the polling thread does, prints them
// with the alarm events since the pack's last alarm state (the first state
// reports the alarms and protections already set), and optionally appends
// each analog record to a CSV log. A pack that does not answer gets the port
// reopened before the next command, and polling goes on; the exit status is
// 1 when any command failed.

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliPoll {

int Run(TCliSession &session, const TCliOutput &out);

} // namespace CliPoll
