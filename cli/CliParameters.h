#pragma once
// params: reads the pack's parameter set and prints it or saves it as a
// .prt file; params write loads a .prt file into a fresh set, checks the
// limited parameters (unless the restore flag is asked for), writes the set
// and reads it back.

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliParameters {

int Run(TCliSession &session, const TCliOutput &out);

// The first defined, limited slot whose value is outside its limits; -1 when none.
int FirstOutOfRange(const RParameter &set);

} // namespace CliParameters
