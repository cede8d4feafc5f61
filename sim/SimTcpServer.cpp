/*
 * Puts a simulated engine behind a TCP port, served from a worker object that lives on the
 * server's own QThread. Start moves the worker there and waits while Listen runs on that thread.
 * Each accepted socket gets an RLine state keyed by its pointer. Read splits the input at each CR,
 * and Serve advances the engine clock, asks the engine for a reply, writes the echo at once and
 * schedules the answer on a single-shot timer. Stop runs Shut on the worker thread, ends the
 * thread and builds a fresh worker; the counters live in the owner as atomics so any thread can
 * read them.
 */
#include "sim/SimTcpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <map>
#include <mutex>

namespace {

// Longest unfinished request kept; more is line garbage.
constexpr qsizetype MaxPending = 16000;

} // namespace

class TSimTcpServer::TWorker : public QObject
{
public:
    explicit TWorker(TSimTcpServer &owner) : Owner(owner) { }

    bool Listen(QString *error)
    {
        // Listen runs on the worker thread, so the QTcpServer is created there and its
        // newConnection signal is handled by that thread's event loop.
        Server = std::make_unique<QTcpServer>();
        QObject::connect(Server.get(), &QTcpServer::newConnection, this, [this] { Accept(); });
        // The engine's clock is counted from the moment listening starts, not from construction.
        LastAdvance = Clock::now();
        if (!Server->listen(QHostAddress(Owner.Options.Host), Owner.Options.Port)) {
            if (error)
                *error = QStringLiteral("cannot listen on %1:%2: %3")
                             .arg(Owner.Options.Host)
                             .arg(Owner.Options.Port)
                             .arg(Server->errorString());
            Server.reset();
            return false;
        }
        // With Port 0 this is the port actually taken; it is atomic because Address() and Port()
        // read it from other threads.
        Owner.ListenPort = Server->serverPort();
        return true;
    }

    void DropAll()
    {
        for (auto &[socket, line] : Lines) {
            // Disconnecting first keeps the disconnected handler from erasing entries of Lines
            // while this loop walks it.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        Lines.clear();
    }

    void Shut()
    {
        DropAll();
        Server.reset();
    }

    void SetLogger(Logger logger)
    {
        std::lock_guard lock(LoggerMutex);
        Log = std::move(logger);
    }

private:
    using Clock = std::chrono::steady_clock;

    struct RLine
    {
        QByteArray Pending;
        quint64 Arrivals = 0; // batches of input so far: an answer waits for none
        int LateWaiting = 0;  // late answers still to go; answers behind them go too
    };

    void Accept()
    {
        // Drains every pending connection, since one newConnection signal can stand for several.
        while (QTcpSocket *socket = Server->nextPendingConnection()) {
            ++Owner.Accepted;
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Starts a fresh state for the socket, even if a freed pointer value is reused.
            Lines[socket] = {};
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                Lines.erase(socket);
                socket->deleteLater();
            });
        }
    }

    void Read(QTcpSocket *socket)
    {
        auto it = Lines.find(socket);
        if (it == Lines.end())
            return;
        RLine &line = it->second;
        line.Pending.append(socket->readAll());
        // Counts read batches, not requests, so two requests that arrive in one batch share the
        // same value.
        ++line.Arrivals;
        qsizetype cr;
        // Each request keeps its CR. For example, Pending "AB\rCD" serves "AB\r" and leaves "CD"
        // waiting.
        while ((cr = line.Pending.indexOf('\r')) >= 0) {
            const QByteArray request = line.Pending.left(cr + 1);
            line.Pending.remove(0, cr + 1);
            Serve(socket, line, request);
        }
        // Keeps only the newest MaxPending bytes. With 16010 bytes and no CR, the first 10 are
        // dropped.
        if (line.Pending.size() > MaxPending)
            line.Pending = line.Pending.right(MaxPending);
    }

    void Serve(QTcpSocket *socket, RLine &line, const QByteArray &request)
    {
        AdvanceEngine();
        const RSimReply reply = Owner.Engine.Handle(request);
        {
            std::lock_guard lock(LoggerMutex);
            if (Log)
                Log(request, reply);
        }
        if (!reply.Echo.isEmpty())
            socket->write(reply.Echo);
        if (reply.Text.isEmpty())
            return;
        // While a late answer is still queued, every later answer on the line is also treated as
        // late, so none of them is abandoned.
        const bool late = reply.Insist || line.LateWaiting > 0;
        if (late)
            ++line.LateWaiting;
        // Snapshot taken for the timer. If input arrives before an ordinary answer fires, that
        // answer is counted as abandoned instead of being written.
        const quint64 arrivals = line.Arrivals;
        const QByteArray text = reply.Text;
        // A negative engine delay counts as 0. For example, turnaround 5 with DelayMs -3 gives 5
        // ms, and with DelayMs 20 gives 25 ms.
        const int delay = Owner.Options.TurnaroundMs + std::max(reply.DelayMs, 0);
        // With the socket as context, the timer dies with the socket; the Lines lookup also covers
        // a socket that is disconnected but not yet deleted.
        QTimer::singleShot(delay, socket, [this, socket, late, arrivals, text] {
            auto it = Lines.find(socket);
            if (it == Lines.end())
                return;
            if (late) {
                --it->second.LateWaiting;
            } else if (it->second.Arrivals != arrivals) {
                ++Owner.Abandoned; // the tool has moved on; the answer would be taken for the next one
                return;
            }
            socket->write(text);
            ++Owner.Sent;
        });
    }

    void AdvanceEngine()
    {
        const Clock::time_point now = Clock::now();
        // Sub-millisecond time is carried forward. For example, 2500 µs plus a carry of 700 gives
        // Advance(3) and a new carry of 200.
        const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(now - LastAdvance).count() + CarriedUs;
        LastAdvance = now;
        CarriedUs = us % 1000;
        Owner.Engine.Advance(us / 1000);
    }

    TSimTcpServer &Owner;
    std::unique_ptr<QTcpServer> Server;
    std::map<QTcpSocket *, RLine> Lines;
    Clock::time_point LastAdvance;
    qint64 CarriedUs = 0;
    std::mutex LoggerMutex;
    Logger Log;
};

TSimTcpServer::TSimTcpServer(TSimEngine &engine, RSimTcpOptions options)
    : Engine(engine), Options(std::move(options)), Worker(std::make_unique<TWorker>(*this))
{
    Thread.setObjectName(QStringLiteral("sim-tcp"));
}

TSimTcpServer::~TSimTcpServer() { Stop(); }

bool TSimTcpServer::Start(QString *error)
{
    // Already running returns true without listening again.
    if (Thread.isRunning())
        return true;
    Worker->moveToThread(&Thread);
    Thread.start();
    bool listening = false;
    // The blocking call makes it safe for the lambda to capture by reference: Start waits until
    // Listen has finished on the worker thread.
    QMetaObject::invokeMethod(
        Worker.get(), [&] { listening = Worker->Listen(error); }, Qt::BlockingQueuedConnection);
    if (!listening)
        Stop();
    return listening;
}

void TSimTcpServer::Stop()
{
    if (!Thread.isRunning())
        return;
    // Shut must run on the worker thread, which owns the sockets and the server.
    QMetaObject::invokeMethod(
        Worker.get(), [this] { Worker->Shut(); }, Qt::BlockingQueuedConnection);
    Thread.quit();
    Thread.wait();
    // Back to this thread, so a later Start can move it again.
    Worker = std::make_unique<TWorker>(*this);
}

QString TSimTcpServer::Address() const
{
    const QString host = Options.Host.contains(':') ? QStringLiteral("[%1]").arg(Options.Host) : Options.Host;
    return QStringLiteral("tcp://%1:%2").arg(host).arg(ListenPort.load());
}

void TSimTcpServer::DropClients()
{
    // Does nothing when the thread is not running.
    if (Thread.isRunning())
        QMetaObject::invokeMethod(
            Worker.get(), [this] { Worker->DropAll(); }, Qt::BlockingQueuedConnection);
}

// Callable from any thread, because Serve reads the logger under the same mutex.
void TSimTcpServer::SetLogger(Logger logger) { Worker->SetLogger(std::move(logger)); }
