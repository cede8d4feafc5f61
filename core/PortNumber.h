#pragma once
// The port number every exchange uses: 1..16 a serial port, 17..32 a device
// server's address. Read afresh by each exchange; written by the window
// thread (or the command-line tool before it starts), read by the polling
// thread, hence atomic.

#include <QtGlobal>

#include <atomic>

extern std::atomic<quint8> Port;
