#include "platform/SerialPortSet.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void TSerialPortSet::Init(int port, qint32 baud, quint8 dataBits, quint8 stopBits, quint8 parity)
{
    PortSettings &s = settings[port];
    s.baud = baud;
    s.dataBits = QSerialPort::DataBits(std::clamp<int>(dataBits, 5, 8));
    s.stopBits = stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    s.parity = parity == 1 ? QSerialPort::OddParity : parity == 2 ? QSerialPort::EvenParity : QSerialPort::NoParity;
}

int TSerialPortSet::Open(int port)
{
    Close(port);
    failures[port] = ComOpenFailure::None;
    QString path = Registry.DevicePath(port);
    if (path.isEmpty()) {
        Registry.Refresh();
        path = Registry.DevicePath(port);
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
        return fail(port,
                    e == QSerialPort::DeviceNotFoundError   ? ComOpenFailure::NoDevice
                        : e == QSerialPort::PermissionError ? ComOpenFailure::InUse
                                                            : ComOpenFailure::Other,
                    2);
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
    Registry.RememberOpened(port);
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

void TSerialPortSet::Close(int port)
{
    openFlags[port] = false;
    if (ports[port]) {
        ports[port]->disconnect(this);
        ports[port]->close();
        ports[port].reset();
    }
}

void TSerialPortSet::CloseAll()
{
    for (int p = 1; p <= SerialPorts::MaxPorts; ++p)
        Close(p);
}

int TSerialPortSet::Exchange(int port, const QByteArray &request, char *rx, int capacity, int timeoutMs,
                             QByteArray *arrived, QByteArray *discarded, qint32 *settleUs)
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

// One character on the line (start, data, parity and stop bits) at the
// port's rate; 0 on a line said to have no pace (SerialPorts::LinePaced).
double TSerialPortSet::charTimeUs(int port) const
{
    const PortSettings &s = settings[port];
    if (!SerialPorts::LinePaced() || s.baud <= 0)
        return 0;
    const int bits = 1 + int(s.dataBits) + (s.parity == QSerialPort::NoParity ? 0 : 1)
        + (s.stopBits == QSerialPort::TwoStop ? 2 : 1);
    return 1e6 * bits / s.baud;
}

// Keeps what is thrown away in `kept` when given (at most the
// collector's limit), for the trace.
void TSerialPortSet::keep(QByteArray *kept, const QByteArray &bytes)
{
    if (kept)
        kept->append(bytes.left(std::max<qsizetype>(0, TReplyCollector::HeldLimit - kept->size())));
}

void TSerialPortSet::discardInput(QSerialPort &serial, QByteArray *discarded)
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
void TSerialPortSet::settleLine(int port, QSerialPort &serial, QByteArray *discarded)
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

int TSerialPortSet::fail(int port, int why, int result)
{
    failures[port] = why;
    return result;
}

#ifndef Q_OS_WIN
// Why `device` (a resolved path, empty when nothing is there) cannot be
// a serial port we may open, or None.
int TSerialPortSet::probeDevice(const QString &device)
{
    if (device.isEmpty())
        return ComOpenFailure::NoDevice;
    const QByteArray name = QFile::encodeName(device);
    struct stat st
    { };
    if (::stat(name.constData(), &st) != 0)
        return ComOpenFailure::NoDevice;
    if (!S_ISCHR(st.st_mode))
        return ComOpenFailure::NotSerial;
    if (::access(name.constData(), R_OK | W_OK) != 0)
        return errno == EACCES || errno == EPERM || errno == EROFS ? ComOpenFailure::Permission : ComOpenFailure::Other;
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENODEV || errno == ENXIO ? ComOpenFailure::NoDevice
            : errno == EBUSY                                        ? ComOpenFailure::InUse
            : errno == EACCES || errno == EPERM                     ? ComOpenFailure::Permission
                                                                    : ComOpenFailure::Other;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal ? ComOpenFailure::None : ComOpenFailure::NotSerial;
}
#endif

void TSerialPortSet::onError(int port, QSerialPort::SerialPortError e)
{
    // A vanished device shows as a read error on some systems and a resource error on others.
    if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError || e == QSerialPort::WriteError
        || e == QSerialPort::DeviceNotFoundError)
        markLost(port);
}

void TSerialPortSet::markLost(int port)
{
    openFlags[port] = false;
    // Close once control is back in the event loop: we may be inside the port's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, port] {
            if (!openFlags[port])
                Close(port);
        },
        Qt::QueuedConnection);
}
