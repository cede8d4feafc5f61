#pragma once
// poll: reads the analog values and then the alarm state of the chosen pack
// (with "Auto" packs 1 to --packs in turn), as the polling thread does,
// prints them with the alarm events since the pack's last alarm state (the
// first state of each pack reports the alarms and protections already set),
// and optionally appends each analog record to a CSV log. A pack that does
// not answer gets the port reopened before the next command, and polling
// goes on; the exit status is 1 when any command failed.
//
// Sweep() is that loop without the printing: other modes (mqtt) hand each
// pack's result to their own sink and so poll exactly the packs poll polls.

#include "cli/CliLiveReport.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "link/LinkTrace.h"

#include <functional>
#include <utility>
#include <vector>

namespace CliPoll {

// (pack, address) of every pack a sweep serves, in order.
std::vector<std::pair<quint8, quint8>> Packs(const RCliOptions &options);

// Called after each pack's cycle; false ends the run at once.
using PackSink = std::function<bool(const RLivePoll &)>;

struct RSweepResult
{
    bool AnyFailed = false; // some command of some pack failed
    bool Stopped = false;   // the sink ended the run
};

// Whether Sweep prints a line for each failed command (poll) or leaves
// reporting to the sink (mqtt, which runs for months).
enum class TSweepErrors : quint8 { Print, Quiet };

// Runs --count sweeps (0: until interrupted) at --interval; with Print, errors
// of each pack go to standard error as poll reports them.
RSweepResult Sweep(TCliSession &session, const TCliOutput &out, const PackSink &sink,
                   TSweepErrors errors = TSweepErrors::Print);

int Run(TCliSession &session, const TCliOutput &out);

// The link statistics (per command, per pack, total) as text lines, or as
// one JSON object {"stats": ...} with --json.
void PrintStats(const TCliOutput &out, const RTraceStats &stats);

} // namespace CliPoll
