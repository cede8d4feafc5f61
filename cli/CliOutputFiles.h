#pragma once
// The files a run writes (a download's CSV, params save's .prt, poll's
// --csv) are checked before the first request: a folder, a FIFO or device,
// a missing folder or one that takes no file fails at once, before a long
// download fetches records it could not keep.

#include "cli/CliOptions.h"

#include <QString>

namespace CliOutputFiles {

// Empty text when every file the command will write can be written, else the
// message for the first that cannot.
QString Check(const RCliOptions &options);

} // namespace CliOutputFiles
