#pragma once
// download: fetches the pack's stored data or alarm records one by one, by
// the record pages' step rules, and writes them to a CSV file in the record
// pages' column layout. delete is in CliConfig.
//
// Unlike the record pages, a download that ends because the pack stopped
// answering is reported as the failure it is (the rows fetched until then
// are still written), and an interrupt sends the stop step and keeps the rows.

#include "cli/CliOutput.h"
#include "cli/CliSession.h"

namespace CliHistory {

int Download(TCliSession &session, TCliOutput &out);

} // namespace CliHistory
