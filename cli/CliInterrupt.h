#pragma once
// Ctrl-C (SIGINT) and SIGTERM (on Windows the console's Ctrl+C and close)
// end a long run cleanly: polling stops after the
// current command, a download sends its stop step and keeps what it fetched.

namespace CliInterrupt {

// Routes SIGINT and SIGTERM to the flag below; a second signal ends the
// program at once, as usual.
void Install();
bool Requested();
// Sets the flag as a signal would (tests and callers that stop a run).
void Request();

} // namespace CliInterrupt
