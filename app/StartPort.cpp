/*
 * Picks the start-up port: the saved port when the list holds it. Otherwise it takes the first
 * VELMORA_PORTS entry (split on ':' or ';') whose absolute path matches the device name of a
 * listed port. If neither applies, it returns the given port unchanged.
 */
#include "app/StartPort.h"

#include "model/ComboBoxExt.h"
#include "platform/SerialPorts.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool listHolds(const TComboBoxExt &ports, int port)
{
    return ports.Values && ports.Values->contains(QString::number(port));
}

// The port number whose device is the given path; 0 when the list has none.
int portOfDevice(const TComboBoxExt &ports, const QString &path)
{
    if (!ports.Values)
        return 0;
    for (const QString &value : *ports.Values) {
        const int port = value.toInt();
        const QString device = COM_DeviceName(quint8(port));
        // Accepts the device name with or without "/dev/": a device "ttyUSB0" matches the entry
        // "/dev/ttyUSB0".
        if (!device.isEmpty() && (device == path || QStringLiteral("/dev/") + device == path))
            return port;
    }
    return 0;
}

} // namespace

quint8 ChooseStartPort(const TComboBoxExt &ports, quint8 port, bool saved)
{
    if (saved && listHolds(ports, port))
        return port;
    const QString named = qEnvironmentVariable("VELMORA_PORTS");
    for (const QString &entry : named.split(QRegularExpression(QStringLiteral("[:;]")), Qt::SkipEmptyParts)) {
        // Resolves a relative entry against the current directory before comparing.
        const int found = portOfDevice(ports, QFileInfo(entry).absoluteFilePath());
        if (found != 0)
            return quint8(found);
    }
    // Returned even when the list does not hold it.
    return port;
}
