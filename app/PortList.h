#pragma once
// The window's port list: the present serial ports, each shown with the
// system's device name off Windows, then the device servers by the address
// they were typed as. Item values are the port numbers.

#include <QtGlobal>

class TComboBoxExt;

// Fills combo afresh and selects portToSelect when the list holds it, else
// the first item.
void FillSerialList(TComboBoxExt &combo, quint8 portToSelect);
