#pragma once
// poll: reads the analog values and then the alarm state of the chosen pack
// (with "Auto" packs 1 to --packs in turn), as the polling thread does, prints them
// and optionally appends each analog record to a CSV log. A pack that does
// not answer gets the port reopened before the next command, and polling
// goes on; the exit status is 1 when any command failed.

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliPoll {

int Run(TCliSession &session, const TCliOutput &out);

} // namespace CliPoll
