#pragma once
// The configuration subcommands, one controller command each, as the system
// configuration page sends them: clock, device information, device code,
// capacities, cycle count, record window, discharge totals, and the deletion
// of stored records. Reads print their values (text or JSON); writes send
// the value given on the command line.

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliConfig {

int Clock(TCliSession &session, const TCliOutput &out);
int Info(TCliSession &session, const TCliOutput &out);
int Code(TCliSession &session, const TCliOutput &out);
int Capacity(TCliSession &session, const TCliOutput &out);
int Cycles(TCliSession &session, const TCliOutput &out);
int RecordTime(TCliSession &session, const TCliOutput &out);
int Discharge(TCliSession &session, const TCliOutput &out);
int Delete(TCliSession &session, const TCliOutput &out);

} // namespace CliConfig
