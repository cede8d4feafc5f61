#pragma once
// params: reads the pack's parameter set and prints it or saves it as a
// .prt file. params write reads the pack's set, puts the values of the .prt
// file on top of it, checks every value against what its field carries and
// the catalogue's limits (those unless the restore flag is asked for), prints
// what changes and, with --yes only, writes the set and reads it back.

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliParameters {

int Run(TCliSession &session, const TCliOutput &out);

} // namespace CliParameters
