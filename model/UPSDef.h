#pragma once
// Records and values shared by every part of the program.

#include <QtGlobal>
#include <atomic>

// Serial port number 1..16 used by every exchange; read afresh by each exchange.
// Written by the window thread, read by the polling thread, hence atomic.
extern std::atomic<quint8> Port;
