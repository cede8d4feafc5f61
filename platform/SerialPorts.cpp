#include "platform/SerialPorts.h"

#include "model/UPSInterface.h"
#include "platform/ThreadCall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>

namespace {

struct PortSettings
{
    qint32 baud = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
};

QString settingsFile()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return dir + QStringLiteral("/velmora/ports.ini");
}

bool isStartOfEcho(const QByteArray &received, const QByteArray &request)
{
    const qsizetype n = std::min(received.size(), request.size());
    return received.left(n) == request.left(n);
}

// A reply is complete once a "~" is followed by a CR far enough on to close
// the shortest frame.
bool replyComplete(const QByteArray &text)
{
    for (qsizetype start = text.indexOf('~'); start >= 0; start = text.indexOf('~', start + 1)) {
        const qsizetype end = text.indexOf('\r', start);
        if (end < 0)
            return false;
        if (end - start + 1 >= 18)
            return true;
    }
    return false;
}

// Owns the ports. Lives in its own thread; every slot-like method below runs there.
class PortService : public QObject
{
public:
    PortService() = default;

    // Number <-> device path (off Windows).
    QString devicePath(int port)
    {
#ifdef Q_OS_WIN
        return QStringLiteral("COM%1").arg(port);
#else
        QMutexLocker lock(&registryMutex);
        return registry[port];
#endif
    }

    int open(int port)
    {
        close(port);
        QString path = devicePath(port);
        if (path.isEmpty()) {
            refreshRegistry();
            path = devicePath(port);
            if (path.isEmpty())
                return 1;
        }
        auto serial = std::make_unique<QSerialPort>();
        serial->setPortName(path);
        const PortSettings &s = settings[port];
        if (!serial->open(QIODevice::ReadWrite))
            return 2;
        // Pseudo-terminals and some adapters refuse control-line or rate calls; not an error.
        serial->setBaudRate(s.baud);
        serial->setDataBits(s.dataBits);
        serial->setStopBits(s.stopBits);
        serial->setParity(s.parity);
        serial->setFlowControl(QSerialPort::NoFlowControl);
        serial->clearError();
        QObject::connect(serial.get(), &QSerialPort::errorOccurred, this,
                         [this, port](QSerialPort::SerialPortError e) { onError(port, e); });
        discardInput(*serial);
        ports[port] = std::move(serial);
        openFlags[port] = true;
        return 0;
    }

    void close(int port)
    {
        openFlags[port] = false;
        if (ports[port]) {
            ports[port]->disconnect(this);
            ports[port]->close();
            ports[port].reset();
        }
    }

    void closeAll()
    {
        for (int p = 1; p <= SerialPorts::MaxPorts; ++p)
            close(p);
    }

    int exchange(int port, const QByteArray &request, char *rx, int capacity, int timeoutMs)
    {
        QSerialPort *serial = ports[port].get();
        if (!serial || !openFlags[port])
            return -1;
        const QDeadlineTimer deadline(std::max(timeoutMs, 0));
        discardInput(*serial);
        if (serial->write(request) != request.size()) {
            markLost(port);
            return -1;
        }
        serial->waitForBytesWritten(int(deadline.remainingTime()));

        QByteArray received;
        bool echoPossible = true;
        while (ports[port] && openFlags[port]) {
            if (echoPossible && !received.isEmpty()) {
                // Many RS-485 adapters echo what we sent: drop an exact copy of the request.
                if (received.size() >= request.size() && received.startsWith(request)) {
                    received.remove(0, request.size());
                    echoPossible = false;
                } else if (!isStartOfEcho(received, request)) {
                    echoPossible = false;
                }
            }
            if (!echoPossible && replyComplete(received))
                break;
            const qint64 remaining = deadline.remainingTime();
            if (remaining <= 0)
                break;
            if (serial->bytesAvailable() == 0 && !serial->waitForReadyRead(int(remaining)))
                continue; // a time-out ends the loop above; an error has marked the port lost
            received += serial->readAll();
        }
        const int count = int(std::min<qsizetype>(received.size(), std::max(capacity, 0)));
        std::copy_n(received.constData(), count, rx);
        return ports[port] && openFlags[port] ? count : (count > 0 ? count : -1);
    }

    // Lists present ports, giving new devices free numbers. Returns the numbers in order.
    QList<int> refreshRegistry()
    {
        QList<int> present;
#ifdef Q_OS_WIN
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            const QString name = info.portName();
            bool ok = false;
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
        loadRegistry();
        for (const QString &device : devices) {
            int n = numberOf(device);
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

    quint8 addDevice(const QString &path)
    {
#ifdef Q_OS_WIN
        bool ok = false;
        const int n = path.startsWith(QLatin1String("COM")) ? path.mid(3).toInt(&ok) : 0;
        return ok && n >= 1 && n <= SerialPorts::MaxPorts ? quint8(n) : 0;
#else
        const QString device = QFileInfo(path).absoluteFilePath();
        QMutexLocker lock(&registryMutex);
        loadRegistry();
        int n = numberOf(device);
        if (n == 0)
            n = assignNumber(device, {device});
        QSettings store(settingsFile(), QSettings::IniFormat);
        QStringList extra = store.value(QStringLiteral("Extra/Devices")).toStringList();
        if (n != 0 && !extra.contains(device)) {
            extra.append(device);
            store.setValue(QStringLiteral("Extra/Devices"), extra);
        }
        saveRegistry();
        return quint8(n);
#endif
    }

    std::array<PortSettings, SerialPorts::MaxPorts + 1> settings;
    std::array<std::atomic<bool>, SerialPorts::MaxPorts + 1> openFlags{};

private:
    void discardInput(QSerialPort &serial)
    {
        serial.clear(QSerialPort::Input);
        serial.readAll();
        if (serial.error() == QSerialPort::UnsupportedOperationError)
            serial.clearError();
    }

    void onError(int port, QSerialPort::SerialPortError e)
    {
        // A vanished device shows as a read error on some systems and a resource error on others.
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError
            || e == QSerialPort::WriteError || e == QSerialPort::DeviceNotFoundError)
            markLost(port);
    }

    void markLost(int port)
    {
        openFlags[port] = false;
        // Close once control is back in the event loop: we may be inside the port's own signal.
        QMetaObject::invokeMethod(
            this, [this, port] {
                if (!openFlags[port])
                    close(port);
            },
            Qt::QueuedConnection);
    }

#ifndef Q_OS_WIN
    int numberOf(const QString &device) const
    {
        for (int n = 1; n <= SerialPorts::MaxPorts; ++n)
            if (registry[n] == device)
                return n;
        return 0;
    }

    // The lowest number never used; failing that, one whose device is absent and not open.
    int assignNumber(const QString &device, const QStringList &present)
    {
        for (int n = 1; n <= SerialPorts::MaxPorts; ++n)
            if (registry[n].isEmpty()) {
                registry[n] = device;
                return n;
            }
        for (int n = 1; n <= SerialPorts::MaxPorts; ++n)
            if (!present.contains(registry[n]) && !openFlags[n]) {
                registry[n] = device;
                return n;
            }
        return 0;
    }

    void loadRegistry()
    {
        QSettings store(settingsFile(), QSettings::IniFormat);
        for (int n = 1; n <= SerialPorts::MaxPorts; ++n) {
            const QString saved = store.value(QStringLiteral("Ports/%1").arg(n)).toString();
            if (!saved.isEmpty() || !openFlags[n])
                registry[n] = saved;
        }
    }

    void saveRegistry()
    {
        QSettings store(settingsFile(), QSettings::IniFormat);
        for (int n = 1; n <= SerialPorts::MaxPorts; ++n) {
            if (registry[n].isEmpty())
                store.remove(QStringLiteral("Ports/%1").arg(n));
            else
                store.setValue(QStringLiteral("Ports/%1").arg(n), registry[n]);
        }
    }
#endif

    std::array<std::unique_ptr<QSerialPort>, SerialPorts::MaxPorts + 1> ports;
    QMutex registryMutex;
    std::array<QString, SerialPorts::MaxPorts + 1> registry;
};

class IoThread
{
public:
    IoThread()
    {
        thread.setObjectName(QStringLiteral("serial-io"));
        // The call queue is a child of the service, so it moves to the I/O thread with it.
        calls = new TThreadCallQueue(&service);
        service.moveToThread(&thread);
        thread.start();
    }
    ~IoThread() { stop(); }

    void stop()
    {
        if (!thread.isRunning())
            return;
        run([this] { service.closeAll(); return 0; });
        thread.quit();
        thread.wait();
    }

    // Runs fn in the I/O thread and returns its result; the caller waits.
    template <typename Fn>
    auto run(Fn fn) -> decltype(fn())
    {
        if (QThread::currentThread() == &thread || !thread.isRunning())
            return fn();
        decltype(fn()) result{};
        calls->Call([&] { result = fn(); });
        return result;
    }

    PortService service;
    TThreadCallQueue *calls = nullptr; // owned by service
    QThread thread;
};

IoThread &io()
{
    static IoThread instance;
    static const bool registered = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(SerialPorts::Shutdown);
        return true;
    }();
    Q_UNUSED(registered);
    return instance;
}

bool validPort(int port)
{
    return port >= 1 && port <= SerialPorts::MaxPorts;
}

} // namespace

namespace SerialPorts {

QStringList ExtraDevices()
{
    QStringList devices;
    const QString fromEnv = qEnvironmentVariable("VELMORA_PORTS");
    for (const QString &d : fromEnv.split(QRegularExpression(QStringLiteral("[:;]")), Qt::SkipEmptyParts))
        devices.append(QFileInfo(d).absoluteFilePath());
    QSettings store(settingsFile(), QSettings::IniFormat);
    for (const QString &d : store.value(QStringLiteral("Extra/Devices")).toStringList())
        if (!devices.contains(d))
            devices.append(d);
    return devices;
}

void Shutdown()
{
    io().stop();
}

} // namespace SerialPorts

int COM_InitSerialSimplify(quint8 port, qint32 baud, quint8 dataBits, quint8 stopBits,
                           quint8 parity, quint8 /*reserved*/)
{
    if (!validPort(port))
        return 0;
    return io().run([=] {
        PortSettings &s = io().service.settings[port];
        s.baud = baud;
        s.dataBits = QSerialPort::DataBits(std::clamp<int>(dataBits, 5, 8));
        s.stopBits = stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
        s.parity = parity == 1 ? QSerialPort::OddParity
                 : parity == 2 ? QSerialPort::EvenParity
                               : QSerialPort::NoParity;
        return 0;
    });
}

int COM_OpenSerial(quint8 port)
{
    if (!validPort(port))
        return 1;
    return io().run([=] { return io().service.open(port); });
}

int COM_CloseSerial(quint8 port)
{
    if (!validPort(port))
        return 0;
    return io().run([=] { io().service.close(port); return 0; });
}

int COM_IsOpen(quint8 port)
{
    // Answered without the I/O thread, so it never waits behind a running exchange.
    return validPort(port) && io().service.openFlags[port] ? 0 : 1;
}

int COM_FindSerial(quint8 *buffer, qint32 *count)
{
    const QList<int> present = io().run([] { return io().service.refreshRegistry(); });
    const int n = int(std::min<qsizetype>(present.size(), SerialPorts::MaxPorts));
    for (int i = 0; i < n; ++i)
        buffer[i] = quint8(present[i]);
    *count = n;
    return 0;
}

int COM_ReadWriteSerial(quint8 port, const char *tx, int txLen, char *rx, int capacity, int timeoutMs)
{
    if (!validPort(port) || !tx || txLen <= 0 || !rx)
        return -1;
    const QByteArray request(tx, txLen);
    return io().run([&] { return io().service.exchange(port, request, rx, capacity, timeoutMs); });
}

QString COM_DeviceName(quint8 port)
{
    if (!validPort(port))
        return {};
    const QString path = io().service.devicePath(port);
    return path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
}

quint8 COM_AddDevice(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return 0;
    return io().run([&] { return io().service.addDevice(devicePath); });
}
