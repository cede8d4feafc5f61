#include "platform/TcpLine.h"

#include "platform/SerialPorts.h"
#include "platform/SerialReceive.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>

namespace {

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Keeps what is thrown away for the trace, at most the collector's limit.
void keep(QByteArray *kept, const QByteArray &bytes)
{
    if (kept)
        kept->append(bytes.left(std::max<qsizetype>(0, TReplyCollector::HeldLimit - kept->size())));
}

// Refused and unknown host say what to fix; every other way a connection
// fails (no route, no answer in time, a firewall, a reset) leaves the host
// out of reach.
int failureOf(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return ComOpenFailure::Refused;
    case QAbstractSocket::HostNotFoundError: return ComOpenFailure::HostNotFound;
    default: return ComOpenFailure::Unreachable;
    }
}

} // namespace

TTcpLine::TTcpLine() = default;

TTcpLine::~TTcpLine() { Close(); }

int TTcpLine::Connect(const RTcpEndpoint &endpoint)
{
    Close();
    Socket = std::make_unique<QTcpSocket>();
    // Frames are small and answered one at a time: send each at once.
    Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    Socket->connectToHost(endpoint.Host, endpoint.Port);
    const QDeadlineTimer deadline(ConnectMs);
    // waitForConnected may return early without an outcome on some systems;
    // only a state change or the deadline ends the wait.
    while (Socket->state() != QAbstractSocket::ConnectedState && Socket->state() != QAbstractSocket::UnconnectedState
           && !deadline.hasExpired())
        Socket->waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())));
    if (Socket->state() != QAbstractSocket::ConnectedState) {
        const bool lookingUp = Socket->state() == QAbstractSocket::HostLookupState;
        const QAbstractSocket::SocketError e = Socket->error();
        Socket->abort();
        Socket.reset();
        if (lookingUp)
            return ComOpenFailure::HostNotFound; // no answer to the name in time
        return failureOf(e);
    }
    QObject::connect(Socket.get(), &QAbstractSocket::disconnected, Socket.get(), [this] { Connected = false; });
    Connected = true;
    return ComOpenFailure::None;
}

void TTcpLine::Close()
{
    Connected = false;
    if (!Socket)
        return;
    Socket->disconnect();
    Socket->abort();
    Socket.reset();
}

bool TTcpLine::StillConnected()
{
    if (Socket && Socket->state() != QAbstractSocket::ConnectedState)
        Connected = false;
    return Connected;
}

int TTcpLine::Exchange(TLineGuard &guard, const QByteArray &request, char *rx, int capacity, int timeoutMs,
                       QByteArray *arrived, QByteArray *discarded, qint32 *settleUs)
{
    if (!Socket || !StillConnected())
        return -1;
    if (guard.Needed()) {
        QElapsedTimer settling;
        settling.start();
        Settle(guard, discarded);
        if (settleUs)
            *settleUs = qint32(settling.nsecsElapsed() / 1000);
    }
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    keep(discarded, Socket->readAll()); // waiting before the request: not its answer
    if (!StillConnected() || Socket->write(request) != request.size()) {
        Connected = false;
        return -1;
    }
    Socket->waitForBytesWritten(int(std::max<qint64>(0, deadline.remainingTime())));

    TReplyCollector reply;
    reply.Start(request, arrived != nullptr);
    while (!reply.Complete()) {
        reply.Append(Socket->readAll()); // what came, even from a server that has just closed
        if (reply.Complete() || !StillConnected())
            break;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            break;
        Socket->waitForReadyRead(int(remaining));
    }
    if (!reply.Complete())
        guard.TimedOut(nowMs()); // its answer may still be on the way
    if (arrived)
        *arrived = reply.Arrived();
    const QByteArray &received = reply.Text();
    const int count = int(std::min<qsizetype>(received.size(), std::max(capacity, 0)));
    std::copy_n(received.constData(), count, rx);
    return Connected ? count : (count > 0 ? count : -1);
}

void TTcpLine::Settle(TLineGuard &guard, QByteArray *discarded)
{
    const qint64 start = nowMs();
    if (Socket->bytesAvailable() > 0) {
        keep(discarded, Socket->readAll()); // arrived after the time-out; when exactly is not known
        guard.Activity(start);
    }
    for (qint64 left = guard.WaitLeft(start, start); left > 0 && StillConnected();
         left = guard.WaitLeft(nowMs(), start)) {
        if (Socket->waitForReadyRead(int(left)) || Socket->bytesAvailable() > 0) {
            keep(discarded, Socket->readAll());
            guard.Activity(nowMs());
        }
    }
    guard.Done();
}
