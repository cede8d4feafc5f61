#pragma once
// Whether a standard stream is a terminal (a console on Windows), for output
// meant for a person only, such as progress lines.

namespace Terminal {

bool StandardErrorIsTerminal();

} // namespace Terminal
