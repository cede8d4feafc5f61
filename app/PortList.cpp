#include "app/PortList.h"

#include "model/ComboBoxExt.h"
#include "platform/SerialPorts.h"

#include <algorithm>
#include <array>

void FillSerialList(TComboBoxExt &combo, quint8 portToSelect)
{
    combo.Clear();
    std::array<quint8, 16> ports{};
    qint32 count = 0;
    COM_FindSerial(ports.data(), &count);
    count = std::clamp<qint32>(count, 0, qint32(ports.size()));
    for (qint32 i = 0; i < count; ++i) {
        QString text = QStringLiteral("COM%1").arg(ports[i]);
        if (ports[i] >= ComPortRange::FirstNetwork) {
            // A device server is shown by its address, the way it was typed.
            combo.AddItem(COM_DeviceName(ports[i]), QString::number(ports[i]));
            continue;
        }
#ifndef Q_OS_WIN
        // Off Windows the number is ours; the device name tells which port it is.
        const QString device = COM_DeviceName(ports[i]);
        if (!device.isEmpty())
            text += QStringLiteral(" (%1)").arg(device);
#endif
        combo.AddItem(text, QString::number(ports[i]));
    }
    if (combo.Count() > 0) {
        combo.ItemIndex = 0;
        for (int i = 0; i < combo.Count(); ++i)
            if (combo.Values->at(i).toInt() == portToSelect)
                combo.ItemIndex = i;
    }
}
