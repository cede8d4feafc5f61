#pragma once
// A stop request for programs that check a flag between steps instead of
// running an event loop (the command-line tool): SIGINT and SIGTERM, on
// Windows the console's Ctrl+C, Ctrl+Break, close, logoff and shutdown
// events, set the flag. A second request ends the program at once, as usual.

namespace StopRequest {

void Install();
bool Requested();
// Sets the flag as a request from outside would.
void Request();

} // namespace StopRequest
