#pragma once

// Waits ms milliseconds. On the window thread it keeps processing window
// events meanwhile; on another thread it just lets the time pass.
void Delay(int ms);
