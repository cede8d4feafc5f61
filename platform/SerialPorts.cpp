#include "platform/SerialPorts.h"

#include "platform/RegularFile.h"
#include "platform/SerialReceive.h"
#include "platform/TcpEndpoint.h"
#include "platform/TcpPorts.h"
#include "platform/ThreadCall.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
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
#include <chrono>
#include <memory>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// False when ports.ini is a FIFO, a device or a folder: reading it would wait
// for ever, so the numbers are not remembered this run.
bool settingsUsable()
{
    return RegularFile::Problem(settingsFile()).isEmpty();
}

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
        failures[port] = ComOpenFailure::None;
        QString path = devicePath(port);
        if (path.isEmpty()) {
            refreshRegistry();
            path = devicePath(port);
            if (path.isEmpty())
                return fail(port, ComOpenFailure::NoDevice, 1);
        }
#ifndef Q_OS_WIN
        // The device itself, whichever link leads to it: the lock below must
        // hold for every name of the device.
        const QString device = QFileInfo(path).canonicalFilePath();
        if (const int why = probeDevice(device); why != ComOpenFailure::None)
            return fail(port, why, 2);
#else
        const QString device = path;
#endif
        auto serial = std::make_unique<QSerialPort>();
        serial->setPortName(device);
        const PortSettings &s = settings[port];
        if (!serial->open(QIODevice::ReadWrite)) {
            // Permissions were checked: what Qt reports as a permission error
            // is a device that another program holds.
            const QSerialPort::SerialPortError e = serial->error();
            return fail(port, e == QSerialPort::DeviceNotFoundError ? ComOpenFailure::NoDevice
                              : e == QSerialPort::PermissionError   ? ComOpenFailure::InUse
                                                                    : ComOpenFailure::Other, 2);
        }
#ifndef Q_OS_WIN
        // Serial libraries' own locks go by the name used (and root passes
        // the exclusive-open flag), so two programs could share a device
        // opened under two names. A lock on the open device itself cannot be
        // passed by any name.
        if (::flock(int(serial->handle()), LOCK_EX | LOCK_NB) != 0) {
            serial->close();
            return fail(port, ComOpenFailure::InUse, 2);
        }
        rememberOpened(port);
#endif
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
        // Answers an earlier process asked for may still be on the way.
        guards[port].SessionStarted(nowMs());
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

    int exchange(int port, const QByteArray &request, char *rx, int capacity, int timeoutMs,
                 QByteArray *arrived = nullptr, QByteArray *discarded = nullptr, qint32 *settleUs = nullptr)
    {
        QSerialPort *serial = ports[port].get();
        if (!serial || !openFlags[port])
            return -1;
        TLineGuard &guard = guards[port];
        // Decided before settling: what the settling throws away may not be all.
        const bool owed = guard.AnswerOwed();
        if (guard.Needed()) {
            QElapsedTimer settling;
            settling.start();
            settleLine(port, *serial, discarded);
            if (settleUs)
                *settleUs = qint32(settling.nsecsElapsed() / 1000);
        }
        const QDeadlineTimer deadline(std::max(timeoutMs, 0));
        discardInput(*serial, discarded);
        // Taken before writing: no answer to this request can start earlier,
        // however long this thread waits to be run again.
        const qint64 sentUs = nowUs();
        if (serial->write(request) != request.size()) {
            markLost(port);
            return -1;
        }
        serial->waitForBytesWritten(int(deadline.remainingTime()));

        TReplyCollector reply;
        reply.Start(request, arrived != nullptr, {sentUs, charTimeUs(port), owed});
        while (ports[port] && openFlags[port]) {
            const qint64 trailUs = reply.TrailLeftUs(nowUs());
            const qint64 remaining = deadline.remainingTime();
            if (trailUs == 0 || remaining <= 0)
                break;
            const qint64 waitMs = trailUs > 0 ? std::min<qint64>(remaining, (trailUs + 999) / 1000) : remaining;
            if (serial->bytesAvailable() == 0 && !serial->waitForReadyRead(int(waitMs)))
                continue; // a time-out ends the loop above; an error has marked the port lost
            reply.Append(serial->readAll(), nowUs());
        }
        if (reply.Complete())
            guard.Answered();
        else
            guard.TimedOut(nowMs()); // its answer may still be on the way
        if (arrived)
            *arrived = reply.Arrived();
        keep(discarded, reply.Discarded());
        const QByteArray &received = reply.Text();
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
            n = assignNumber(device, {device});
            // Kept in ports.ini only once it has opened (rememberOpened).
            if (n != 0)
                pendingExtra[n] = true;
        }
        return quint8(n);
#endif
    }

    // One character on the line (start, data, parity and stop bits) at the
    // port's rate; 0 on a line said to have no pace (SerialPorts::LinePaced).
    double charTimeUs(int port) const
    {
        const PortSettings &s = settings[port];
        if (!SerialPorts::LinePaced() || s.baud <= 0)
            return 0;
        const int bits = 1 + int(s.dataBits) + (s.parity == QSerialPort::NoParity ? 0 : 1)
                         + (s.stopBits == QSerialPort::TwoStop ? 2 : 1);
        return 1e6 * bits / s.baud;
    }

    std::array<PortSettings, SerialPorts::MaxPorts + 1> settings;
    // Why the last open of each port failed (ComOpenFailure); I/O thread only.
    std::array<int, SerialPorts::MaxPorts + 1> failures{};
    std::array<std::atomic<bool>, SerialPorts::MaxPorts + 1> openFlags{};

private:
    // Keeps what is thrown away in `kept` when given (at most the
    // collector's limit), for the trace.
    static void keep(QByteArray *kept, const QByteArray &bytes)
    {
        if (kept)
            kept->append(bytes.left(std::max<qsizetype>(0, TReplyCollector::HeldLimit - kept->size())));
    }

    void discardInput(QSerialPort &serial, QByteArray *discarded = nullptr)
    {
        if (discarded)
            keep(discarded, serial.readAll());
        serial.clear(QSerialPort::Input);
        keep(discarded, serial.readAll());
        if (serial.error() == QSerialPort::UnsupportedOperationError)
            serial.clearError();
    }

    // After an exchange without a complete reply: discard what arrives until
    // the line has been quiet for a while, so that a late answer cannot be
    // taken for the answer to the next request.
    void settleLine(int port, QSerialPort &serial, QByteArray *discarded)
    {
        TLineGuard &guard = guards[port];
        const qint64 start = nowMs();
        serial.clearError();
        if (serial.bytesAvailable() > 0) {
            keep(discarded, serial.readAll()); // arrived after the time-out; when exactly is not known
            guard.Activity(start);
        }
        for (qint64 left = guard.WaitLeft(start, start); left > 0 && openFlags[port];
             left = guard.WaitLeft(nowMs(), start)) {
            if (serial.waitForReadyRead(int(left))) {
                keep(discarded, serial.readAll());
                guard.Activity(nowMs());
            } else if (serial.error() != QSerialPort::NoError && serial.error() != QSerialPort::TimeoutError) {
                break;
            }
        }
        guard.Done();
    }

    int fail(int port, int why, int result)
    {
        failures[port] = why;
        return result;
    }

#ifndef Q_OS_WIN
    // Why `device` (a resolved path, empty when nothing is there) cannot be
    // a serial port we may open, or None.
    static int probeDevice(const QString &device)
    {
        if (device.isEmpty())
            return ComOpenFailure::NoDevice;
        const QByteArray name = QFile::encodeName(device);
        struct stat st{};
        if (::stat(name.constData(), &st) != 0)
            return ComOpenFailure::NoDevice;
        if (!S_ISCHR(st.st_mode))
            return ComOpenFailure::NotSerial;
        if (::access(name.constData(), R_OK | W_OK) != 0)
            return errno == EACCES || errno == EPERM || errno == EROFS ? ComOpenFailure::Permission
                                                                        : ComOpenFailure::Other;
        const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT || errno == ENODEV || errno == ENXIO ? ComOpenFailure::NoDevice
                 : errno == EBUSY                                       ? ComOpenFailure::InUse
                 : errno == EACCES || errno == EPERM                    ? ComOpenFailure::Permission
                                                                        : ComOpenFailure::Other;
        const bool terminal = ::isatty(fd) == 1;
        ::close(fd);
        return terminal ? ComOpenFailure::None : ComOpenFailure::NotSerial;
    }

    // A device added by path is remembered (its number and the extra
    // device list in ports.ini) once it has opened as a serial port.
    void rememberOpened(int port)
    {
        QMutexLocker lock(&registryMutex);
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
#endif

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
        if (!settingsUsable())
            return;
        QSettings store(settingsFile(), QSettings::IniFormat);
        for (int n = 1; n <= SerialPorts::MaxPorts; ++n) {
            const QString saved = store.value(QStringLiteral("Ports/%1").arg(n)).toString();
            if (!saved.isEmpty() || (!openFlags[n] && !pendingExtra[n]))
                registry[n] = saved;
        }
    }

    void saveRegistry()
    {
        if (!settingsUsable())
            return;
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
    // Numbers given to a device by path that has not opened yet.
    std::array<bool, SerialPorts::MaxPorts + 1> pendingExtra{};
    // Kept across closing and reopening: a late answer outlives a reopen.
    std::array<TLineGuard, SerialPorts::MaxPorts + 1> guards;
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
        run([this] {
            service.closeAll();
            tcp.CloseAll();
            return 0;
        });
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
    // The device servers' connections; used in the I/O thread only, like the service.
    TTcpPorts tcp;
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

// An exchange with a device server (ports 17..32), in the I/O thread.
int tcpExchange(int port, const char *tx, int txLen, char *rx, int capacity, int timeoutMs, QByteArray *received,
                QByteArray *discarded, qint32 *settleUs)
{
    if (!tx || txLen <= 0 || !rx)
        return -1;
    const QByteArray request(tx, txLen);
    return io().run([&] {
        return io().tcp.Exchange(port, request, rx, capacity, timeoutMs, received, discarded, settleUs);
    });
}

} // namespace

namespace SerialPorts {

QStringList ExtraDevices()
{
    QStringList devices;
    const QString fromEnv = qEnvironmentVariable("VELMORA_PORTS");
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

void Shutdown()
{
    io().stop();
}

namespace {
std::atomic<int> PacedState{-1}; // -1: not decided yet
}

bool LinePaced()
{
    int state = PacedState.load();
    if (state < 0) {
        state = qEnvironmentVariableIntValue("VELMORA_UNPACED_LINE") == 0 ? 1 : 0;
        PacedState.store(state);
    }
    return state == 1;
}

void SetLinePaced(bool paced)
{
    PacedState.store(paced ? 1 : 0);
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
    if (TTcpPorts::Owns(port))
        return io().run([=] { return io().tcp.Open(port); });
    if (!validPort(port))
        return 1;
    return io().run([=] { return io().service.open(port); });
}

int COM_CloseSerial(quint8 port)
{
    if (TTcpPorts::Owns(port))
        return io().run([=] { io().tcp.Close(port); return 0; });
    if (!validPort(port))
        return 0;
    return io().run([=] { io().service.close(port); return 0; });
}

int COM_IsOpen(quint8 port)
{
    // Answered without the I/O thread, so it never waits behind a running exchange.
    if (TTcpPorts::Owns(port))
        return io().tcp.IsOpen(port) ? 0 : 1;
    return validPort(port) && io().service.openFlags[port] ? 0 : 1;
}

int COM_FindSerial(quint8 *buffer, qint32 *count)
{
    const QList<int> present = io().run([] { return io().service.refreshRegistry() + io().tcp.Known(); });
    const int n = int(std::min<qsizetype>(present.size(), SerialPorts::MaxPorts));
    for (int i = 0; i < n; ++i)
        buffer[i] = quint8(present[i]);
    *count = n;
    return 0;
}

int COM_ReadWriteSerial(quint8 port, const char *tx, int txLen, char *rx, int capacity, int timeoutMs)
{
    if (TTcpPorts::Owns(port))
        return tcpExchange(port, tx, txLen, rx, capacity, timeoutMs, nullptr, nullptr, nullptr);
    if (!validPort(port) || !tx || txLen <= 0 || !rx)
        return -1;
    const QByteArray request(tx, txLen);
    return io().run([&] { return io().service.exchange(port, request, rx, capacity, timeoutMs); });
}

int COM_ReadWriteSerialTraced(quint8 port, const char *tx, int txLen, char *rx, int capacity, int timeoutMs,
                              QByteArray *received, QByteArray *discarded, qint32 *settleUs)
{
    if (TTcpPorts::Owns(port))
        return tcpExchange(port, tx, txLen, rx, capacity, timeoutMs, received, discarded, settleUs);
    if (!validPort(port) || !tx || txLen <= 0 || !rx)
        return -1;
    const QByteArray request(tx, txLen);
    return io().run([&] {
        return io().service.exchange(port, request, rx, capacity, timeoutMs, received, discarded, settleUs);
    });
}

QString COM_DeviceName(quint8 port)
{
    if (TTcpPorts::Owns(port))
        return io().tcp.Name(port);
    if (!validPort(port))
        return {};
    const QString path = io().service.devicePath(port);
    return path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
}

int COM_OpenFailure(quint8 port)
{
    if (TTcpPorts::Owns(port))
        return io().run([=] { return io().tcp.Failure(port); });
    if (!validPort(port))
        return ComOpenFailure::NoDevice;
    return io().run([=] { return io().service.failures[port]; });
}

quint8 COM_AddDevice(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return 0;
    if (TcpEndpoint::IsTcpName(devicePath))
        return quint8(io().run([&] { return io().tcp.Add(devicePath); }));
    return io().run([&] { return io().service.addDevice(devicePath); });
}

int COM_AddressFailure(const QString &devicePath)
{
    return TcpEndpoint::IsTcpName(devicePath) && !TcpEndpoint::Parse(devicePath) ? ComOpenFailure::BadAddress
                                                                                : ComOpenFailure::None;
}
