/*
 * Defines the shared port number, starting at serial port 1.
 */
#include "model/UPSDef.h"

std::atomic<quint8> Port{1};
