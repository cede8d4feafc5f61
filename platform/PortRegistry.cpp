/*
 * Maps port numbers 1..MaxPorts to serial device paths. On Windows the number is read from the
 * COMn name. Elsewhere `registry` holds each number's device; every refresh or add reloads it from
 * ports.ini and writes it back, all under `registryMutex`. Refresh gathers the system's ports and
 * the extra devices and keeps their known numbers, giving a free number to each new one. A device
 * added by path is marked pending and joins Extra/Devices only when RememberOpened is called after
 * it opens.
 */
#include "platform/PortRegistry.h"

#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString settingsFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir + QStringLiteral("/velmora/ports.ini");
}

// False when ports.ini is a FIFO, a device or a folder: reading it would wait
// for ever, so the numbers are not remembered this run.
bool settingsUsable() { return RegularFile::Problem(settingsFile()).isEmpty(); }

} // namespace

namespace SerialPorts {

QStringList ExtraDevices()
{
    QStringList devices;
    const QString fromEnv = qEnvironmentVariable("VELMORA_PORTS");
    // Splits on ':' or ';', so "ttyX;/dev/ttyY" gives two entries, each made absolute against the
    // current folder; these come first, so a ports.ini duplicate is skipped.
    for (const QString &d : fromEnv.split(QRegularExpression(QStringLiteral("[:;]")), Qt::SkipEmptyParts))
        devices.append(QFileInfo(d).absoluteFilePath());
    if (!settingsUsable())
        return devices;
    QSettings store(settingsFile(), QSettings::IniFormat);
    for (const QString &d : store.value(QStringLiteral("Extra/Devices")).toStringList())
        if (!devices.contains(d))
            devices.append(d);
    return devices;
}

} // namespace SerialPorts

QString TPortRegistry::DevicePath(int port)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(port);
#else
    QMutexLocker lock(&registryMutex);
    return registry[port];
#endif
}

QList<int> TPortRegistry::Refresh()
{
    QList<int> present;
#ifdef Q_OS_WIN
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        bool ok = false;
        // mid(3) drops "COM": "COM7" gives 7, while a name such as "COMX" fails toInt and is
        // skipped.
        const int n = name.mid(3).toInt(&ok);
        if (name.startsWith(QLatin1String("COM")) && ok && n >= 1 && n <= SerialPorts::MaxPorts)
            present.append(n);
    }
    std::sort(present.begin(), present.end());
#else
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        devices.append(info.systemLocation());
    for (const QString &extra : SerialPorts::ExtraDevices())
        if (QFileInfo::exists(extra) && !devices.contains(extra))
            devices.append(extra);
    QMutexLocker lock(&registryMutex);
    // Reloaded on each refresh, so the file as it is now is the base.
    loadRegistry();
    for (const QString &device : devices) {
        int n = numberOf(device);
        // The whole list is passed, so a recycled number is never taken from a device seen in this
        // same refresh.
        if (n == 0)
            n = assignNumber(device, devices);
        if (n != 0)
            present.append(n);
    }
    // Open ports stay listed even if the system stopped listing them for a moment.
    std::sort(present.begin(), present.end());
    saveRegistry();
#endif
    return present;
}

quint8 TPortRegistry::Add(const QString &path)
{
#ifdef Q_OS_WIN
    // "COM3", "com3" or the device name "\\.\COM3".
    QString name = path.trimmed();
    if (name.startsWith(QLatin1String("\\\\.\\")))
        name.remove(0, 4);
    bool ok = false;
    const int n = name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) ? name.mid(3).toInt(&ok) : 0;
    return ok && n >= 1 && n <= SerialPorts::MaxPorts ? quint8(n) : 0;
#else
    const QString device = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&registryMutex);
    loadRegistry();
    int n = numberOf(device);
    if (n == 0) {
        // Only the new device counts as present, so any number whose device is not open may be
        // recycled.
        n = assignNumber(device, {device});
        // Kept in ports.ini only once it has opened (RememberOpened).
        if (n != 0)
            pendingExtra[n] = true;
    }
    // 0 when no number was free.
    return quint8(n);
#endif
}

#ifndef Q_OS_WIN
void TPortRegistry::RememberOpened(int port)
{
    QMutexLocker lock(&registryMutex);
    // Only a number given by Add and not yet remembered goes on; a later open of the same port
    // returns here.
    if (!pendingExtra[port])
        return;
    pendingExtra[port] = false;
    const QString device = registry[port];
    saveRegistry();
    if (!settingsUsable())
        return;
    QSettings store(settingsFile(), QSettings::IniFormat);
    QStringList extra = store.value(QStringLiteral("Extra/Devices")).toStringList();
    if (!device.isEmpty() && !extra.contains(device)) {
        extra.append(device);
        store.setValue(QStringLiteral("Extra/Devices"), extra);
    }
}

int TPortRegistry::numberOf(const QString &device) const
{
    for (int n = 1; n <= SerialPorts::MaxPorts; ++n)
        if (registry[n] == device)
            return n;
    return 0;
}

// The lowest number never used; failing that, one whose device is absent and not open.
int TPortRegistry::assignNumber(const QString &device, const QStringList &present)
{
    for (int n = 1; n <= SerialPorts::MaxPorts; ++n)
        if (registry[n].isEmpty()) {
            registry[n] = device;
            return n;
        }
    for (int n = 1; n <= SerialPorts::MaxPorts; ++n)
        if (!present.contains(registry[n]) && !IsOpen(n)) {
            registry[n] = device;
            return n;
        }
    return 0;
}

void TPortRegistry::loadRegistry()
{
    if (!settingsUsable())
        return;
    QSettings store(settingsFile(), QSettings::IniFormat);
    for (int n = 1; n <= SerialPorts::MaxPorts; ++n) {
        const QString saved = store.value(QStringLiteral("Ports/%1").arg(n)).toString();
        // An empty saved entry does not wipe an open or pending number. For example, Add gave 3 to
        // "/dev/ttyX" but ports.ini has no Ports/3 yet, so a reload keeps it until RememberOpened
        // saves it.
        if (!saved.isEmpty() || (!IsOpen(n) && !pendingExtra[n]))
            registry[n] = saved;
    }
}

void TPortRegistry::saveRegistry()
{
    if (!settingsUsable())
        return;
    QSettings store(settingsFile(), QSettings::IniFormat);
    for (int n = 1; n <= SerialPorts::MaxPorts; ++n) {
        // Empty numbers lose their key, so the file holds only assigned numbers.
        if (registry[n].isEmpty())
            store.remove(QStringLiteral("Ports/%1").arg(n));
        else
            store.setValue(QStringLiteral("Ports/%1").arg(n), registry[n]);
    }
}
#endif
