// The COM_* functions: each runs its work in the serial I/O thread, on the
// serial ports 1..16 (TSerialPortSet, with its port-number registry) or on
// the device servers 17..32 (TTcpPorts), while the caller waits.

#include "platform/SerialPorts.h"

#include "platform/SerialPortSet.h"
#include "platform/TcpEndpoint.h"
#include "platform/TcpPorts.h"
#include "platform/ThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

// Holds the serial port set, the device-server connections and the thread they work in; the port
// set is moved into that thread, so the QSerialPort objects it makes are made and used there.
class IoThread
{
public:
    IoThread()
    {
        thread.setObjectName(QStringLiteral("serial-io"));
        // The call queue is a child of the port set, so it moves to the I/O thread with it.
        calls = new TThreadCallQueue(&serial);
        serial.moveToThread(&thread);
        thread.start();
    }
    ~IoThread() { stop(); }

    // Closes every port from inside the I/O thread while it still runs, then ends the thread; a
    // second call returns at once because the thread no longer runs.
    void stop()
    {
        if (!thread.isRunning())
            return;
        run([this] {
            serial.CloseAll();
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
        // A call from the I/O thread itself would wait on its own queue, so it runs directly; once
        // the thread has stopped, fn runs in the caller's thread instead.
        if (QThread::currentThread() == &thread || !thread.isRunning())
            return fn();
        // Default-constructed so the queued lambda can assign it, so fn's result type must have a
        // default constructor.
        decltype(fn()) result{};
        // Capturing by reference holds because the caller waits until fn has run.
        calls->Call([&] { result = fn(); });
        return result;
    }

    TSerialPortSet serial;
    // The device servers' connections; used in the I/O thread only, like the serial ports.
    TTcpPorts tcp;
    TThreadCallQueue *calls = nullptr; // owned by serial
    QThread thread;
};

// Built on first use; the shutdown routine is registered once, and only when an application object
// already exists, otherwise the destructor of the static stops the thread.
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

// Only serial port numbers 1..16; device-server numbers fail here and are routed by
// TTcpPorts::Owns first.
bool validPort(int port) { return port >= 1 && port <= SerialPorts::MaxPorts; }

// An exchange with a device server (ports 17..32), in the I/O thread.
int tcpExchange(int port, const char *tx, int txLen, char *rx, int capacity, int timeoutMs, QByteArray *received,
                QByteArray *discarded, qint32 *settleUs)
{
    // Empty or null buffers are refused before entering the I/O thread, with the same -1 as a port
    // that is not open.
    if (!tx || txLen <= 0 || !rx)
        return -1;
    const QByteArray request(tx, txLen);
    return io().run(
        [&] { return io().tcp.Exchange(port, request, rx, capacity, timeoutMs, received, discarded, settleUs); });
}

} // namespace

namespace SerialPorts {

void Shutdown() { io().stop(); }

namespace {
// 1 paced, 0 unpaced; the first LinePaced call decides from the environment unless SetLinePaced
// stored a value before.
std::atomic<int> PacedState{-1}; // -1: not decided yet
}

bool LinePaced()
{
    int state = PacedState.load();
    if (state < 0) {
        // An unset or non-numeric variable reads as 0 and gives paced; any other number, such as 1
        // or 2, gives unpaced.
        state = qEnvironmentVariableIntValue("VELMORA_UNPACED_LINE") == 0 ? 1 : 0;
        PacedState.store(state);
    }
    return state == 1;
}

void SetLinePaced(bool paced) { PacedState.store(paced ? 1 : 0); }

} // namespace SerialPorts

int COM_InitSerialSimplify(quint8 port, qint32 baud, quint8 dataBits, quint8 stopBits, quint8 parity,
                           quint8 /*reserved*/)
{
    // Out-of-range numbers, device servers included, are ignored yet still return 0.
    if (!validPort(port))
        return 0;
    return io().run([=] {
        io().serial.Init(port, baud, dataBits, stopBits, parity);
        return 0;
    });
}

int COM_OpenSerial(quint8 port)
{
    // Checked before validPort, which would reject 17..32.
    if (TTcpPorts::Owns(port))
        return io().run([=] { return io().tcp.Open(port); });
    if (!validPort(port))
        return 1;
    return io().run([=] { return io().serial.Open(port); });
}

int COM_CloseSerial(quint8 port)
{
    if (TTcpPorts::Owns(port))
        return io().run([=] {
            io().tcp.Close(port);
            return 0;
        });
    if (!validPort(port))
        return 0;
    return io().run([=] {
        io().serial.Close(port);
        return 0;
    });
}

int COM_IsOpen(quint8 port)
{
    // Answered without the I/O thread, so it never waits behind a running exchange.
    if (TTcpPorts::Owns(port))
        return io().tcp.IsOpen(port) ? 0 : 1;
    return validPort(port) && io().serial.IsOpen(port) ? 0 : 1;
}

int COM_FindSerial(quint8 *buffer, qint32 *count)
{
    // Serial numbers come first, so when more than 16 are present the device servers are cut: 10
    // serial plus 8 servers keeps all 10 and the first 6 servers. buffer must hold 16 bytes.
    const QList<int> present = io().run([] { return io().serial.Refresh() + io().tcp.Known(); });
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
    return io().run([&] { return io().serial.Exchange(port, request, rx, capacity, timeoutMs); });
}

int COM_ReadWriteSerialTraced(quint8 port, const char *tx, int txLen, char *rx, int capacity, int timeoutMs,
                              QByteArray *received, QByteArray *discarded, qint32 *settleUs)
{
    if (TTcpPorts::Owns(port))
        return tcpExchange(port, tx, txLen, rx, capacity, timeoutMs, received, discarded, settleUs);
    if (!validPort(port) || !tx || txLen <= 0 || !rx)
        return -1;
    const QByteArray request(tx, txLen);
    return io().run(
        [&] { return io().serial.Exchange(port, request, rx, capacity, timeoutMs, received, discarded, settleUs); });
}

QString COM_DeviceName(quint8 port)
{
    if (TTcpPorts::Owns(port))
        return io().tcp.Name(port);
    if (!validPort(port))
        return {};
    const QString path = io().serial.DevicePath(port);
    // "/dev/ttyUSB0" gives "ttyUSB0"; a path outside /dev, or "COM3", stays as it is.
    return path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
}

int COM_OpenFailure(quint8 port)
{
    if (TTcpPorts::Owns(port))
        return io().run([=] { return io().tcp.Failure(port); });
    // Matches COM_OpenSerial, which returns 1 for such a number.
    if (!validPort(port))
        return ComOpenFailure::NoDevice;
    return io().run([=] { return io().serial.Failure(port); });
}

quint8 COM_AddDevice(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return 0;
    if (TcpEndpoint::IsTcpName(devicePath))
        return quint8(io().run([&] { return io().tcp.Add(devicePath); }));
    return io().run([&] { return io().serial.AddDevice(devicePath); });
}

int COM_AddressFailure(const QString &devicePath)
{
    return TcpEndpoint::IsTcpName(devicePath) && !TcpEndpoint::Parse(devicePath) ? ComOpenFailure::BadAddress
                                                                                 : ComOpenFailure::None;
}
