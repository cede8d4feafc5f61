#pragma once
// The reason a serial port could not be opened, in the current language, for
// the window's and the command-line tool's messages.

#include <QString>

// The text of a ComOpenFailure reason; empty for None and Other (no reason
// the system told us).
QString PortFailureText(int failure);

// "The serial port is not open! (NAME: reason)", or "(NAME)" without a reason.
QString PortNotOpenMessage(const QString &name, int failure);
