#pragma once
// ports: the serial ports the system offers, by number and device name.

#include "cli/CliOutput.h"

namespace CliPorts {

int Run(const TCliOutput &out);

} // namespace CliPorts
