/*
 * Defines the shared atomic port number, which starts at 1, a serial port.
 */
#include "core/PortNumber.h"

std::atomic<quint8> Port{1};
