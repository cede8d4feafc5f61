#pragma once
// Choice of the port opened at start-up. The port of BMS.ini is used when the
// port list holds it. When BMS.ini names no port, or one that is not present
// (a pseudo-terminal of an earlier run, an unplugged adapter), the first
// device named by the environment variable VELMORA_PORTS that the list holds
// is taken instead, so a simulator started beside the program is polled at once.

#include <QtGlobal>

class TComboBoxExt;

// ports: the filled port list (values are port numbers); port: the number
// read from BMS.ini; saved: whether BMS.ini holds a "Port" key at all.
quint8 ChooseStartPort(const TComboBoxExt &ports, quint8 port, bool saved);
