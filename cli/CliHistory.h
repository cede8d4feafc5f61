#pragma once
// download: fetches the pack's stored data or alarm records one by one, by
// the record pages' step rules, and writes them to a CSV file in the record
// pages' column layout. delete is in CliConfig.
//
// A download that ends on failures (see THistoryFetch) is reported with the
// last failure's code and text and exit status 1; the rows fetched until
// then are still written. Repeated requests are paced as on the record
// pages, and a missing answer reopens the port first. An interrupt sends the
// stop step and keeps the rows.

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliHistory {

int Download(TCliSession &session, TCliOutput &out);

} // namespace CliHistory
