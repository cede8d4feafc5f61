#include "sim/SimPtyServer.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr qsizetype MaxPending = 8192; // a line without CR is noise beyond this
constexpr int IdlePollMs = 200;

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

TSimPtyServer::TSimPtyServer(TSimEngine &engine, RSimServerOptions options)
    : Engine(engine), Options(std::move(options))
{
    Options.Baud = std::max(Options.Baud, 1);
    Options.TurnaroundMs = std::max(Options.TurnaroundMs, 0);
}

TSimPtyServer::~TSimPtyServer() { Stop(); }

void TSimPtyServer::SetLogger(Logger logger)
{
    std::lock_guard lock(LoggerMutex);
    Log = std::move(logger);
}

bool TSimPtyServer::Start(QString *error)
{
    if (Running())
        return true;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        closeFd(MasterFd);
        closeFd(SlaveFd);
        closeFd(WakePipe[0]);
        closeFd(WakePipe[1]);
        return false;
    };
    MasterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (MasterFd < 0 || grantpt(MasterFd) != 0 || unlockpt(MasterFd) != 0)
        return fail(systemError("pseudo-terminal"));
    const char *name = ptsname(MasterFd);
    if (!name)
        return fail(systemError("ptsname"));
    SlavePath = QString::fromLocal8Bit(name);
    SlaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (SlaveFd < 0)
        return fail(systemError("open terminal"));
    // Raw line: every byte, CR included, passes unchanged and nothing is echoed.
    termios t{};
    tcgetattr(SlaveFd, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B9600);
    tcsetattr(SlaveFd, TCSANOW, &t);
    fcntl(MasterFd, F_SETFL, fcntl(MasterFd, F_GETFL) | O_NONBLOCK);
    if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(systemError("pipe"));
    if (!MakeLink(error))
        return fail(error ? *error : QString());

    Stopping = false;
    LastAdvance = Clock::now();
    Worker = std::thread([this] { Run(); });
    return true;
}

void TSimPtyServer::Stop()
{
    Stopping = true;
    if (WakePipe[1] >= 0) {
        // The byte only wakes the worker, and a failed write loses nothing:
        // the non-blocking pipe refuses it only when full, with bytes already
        // waiting, and the worker sees Stopping at its next poll anyway.
        [[maybe_unused]] const ssize_t woken = ::write(WakePipe[1], "x", 1);
    }
    if (Worker.joinable())
        Worker.join();
    RemoveLink();
    closeFd(MasterFd);
    closeFd(SlaveFd);
    closeFd(WakePipe[0]);
    closeFd(WakePipe[1]);
}

bool TSimPtyServer::MakeLink(QString *error)
{
    if (Options.LinkPath.isEmpty())
        return true;
    const QFileInfo info(Options.LinkPath);
    if (info.exists() || info.isSymLink()) {
        // Replace only a link (a stale one of an earlier run); never a real file.
        if (!info.isSymLink()) {
            if (error)
                *error = QStringLiteral("%1 exists and is not a symbolic link").arg(Options.LinkPath);
            return false;
        }
        QFile::remove(Options.LinkPath);
    }
    if (::symlink(SlavePath.toLocal8Bit().constData(), Options.LinkPath.toLocal8Bit().constData()) != 0) {
        if (error)
            *error = systemError("symbolic link");
        return false;
    }
    LinkMade = true;
    return true;
}

void TSimPtyServer::RemoveLink()
{
    if (!LinkMade)
        return;
    LinkMade = false;
    // Leave it alone if another run has taken the name over meanwhile.
    if (QFileInfo(Options.LinkPath).symLinkTarget() == QFileInfo(SlavePath).absoluteFilePath())
        QFile::remove(Options.LinkPath);
}

void TSimPtyServer::ClearExclusive()
{
    // A client's TIOCEXCL outlives it while we hold the terminal open; without
    // this a restarted client of an ordinary user could not open it again.
    ::ioctl(SlaveFd, TIOCNXCL);
}

void TSimPtyServer::Run()
{
    QByteArray pending;
    while (!Stopping) {
        ClearExclusive();
        pollfd fds[2] = {{MasterFd, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, IdlePollMs);
        if (Stopping)
            break;
        if (ready <= 0)
            continue;
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Not expected while we hold the terminal side; do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(IdlePollMs));
            continue;
        }
        char buf[4096];
        ssize_t n;
        while ((n = ::read(MasterFd, buf, sizeof buf)) > 0)
            pending.append(buf, n);
        qsizetype cr;
        while (!Stopping && (cr = pending.indexOf('\r')) >= 0) {
            const QByteArray request = pending.left(cr + 1);
            pending.remove(0, cr + 1);
            Serve(request, pending.contains('\r'));
        }
        if (pending.size() > MaxPending)
            pending = pending.right(MaxPending);
    }
}

void TSimPtyServer::AdvanceEngine()
{
    const Clock::time_point now = Clock::now();
    const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(now - LastAdvance).count() + CarriedUs;
    LastAdvance = now;
    CarriedUs = us % 1000;
    Engine.Advance(us / 1000);
}

void TSimPtyServer::Serve(const QByteArray &request, bool moreQueued)
{
    const Clock::time_point received = Clock::now();
    AdvanceEngine();
    const RSimReply reply = Engine.Handle(request);
    {
        std::lock_guard lock(LoggerMutex);
        if (Log)
            Log(request, reply);
    }
    // The adapter's echo arrives while the request is still on the line.
    if (!reply.Echo.isEmpty())
        WriteAll(reply.Echo.constData(), reply.Echo.size());
    if (reply.Text.isEmpty())
        return;
    const Clock::time_point start =
        received + std::chrono::milliseconds(Options.TurnaroundMs + std::max(reply.DelayMs, 0));
    if (reply.Insist || InsistChain) {
        // A controller that is late regardless: the answer goes out at its
        // time, and requests that came meanwhile are answered in turn behind
        // it, each whatever the tool sends in the meantime, until the line
        // is quiet again.
        bool inputCame = false;
        if (!WaitStopping(start, inputCame))
            return;
        if (Options.Pacing)
            SendPaced(reply.Text, start);
        else
            WriteAll(reply.Text.constData(), reply.Text.size());
        ++Sent;
        InsistChain = inputCame || moreQueued || InputWaiting();
        return;
    }
    InsistChain = false;
    if (!WaitQuiet(start)) {
        ++Abandoned; // the tool has moved on; a late answer would be taken for the next one
        return;
    }
    if (Options.Pacing)
        SendPaced(reply.Text, start);
    else
        WriteAll(reply.Text.constData(), reply.Text.size());
    ++Sent;
}

bool TSimPtyServer::WaitQuiet(Clock::time_point until)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return !Stopping;
        pollfd fds[2] = {{MasterFd, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, int(std::min<qint64>(left, IdlePollMs)));
        if (Stopping)
            return false;
        if (ready > 0 && (fds[0].revents & POLLIN))
            return false;
    }
}

bool TSimPtyServer::WaitStopping(Clock::time_point until, bool &inputCame)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return !Stopping;
        // Once input is seen only the wake pipe is watched: the input stays
        // unread until its turn.
        pollfd fds[2] = {{WakePipe[0], POLLIN, 0}, {MasterFd, POLLIN, 0}};
        const int ready = ::poll(fds, inputCame ? 1 : 2, int(std::min<qint64>(left, IdlePollMs)));
        if (Stopping)
            return false;
        if (ready > 0 && !inputCame && (fds[1].revents & POLLIN))
            inputCame = true;
    }
}

bool TSimPtyServer::InputWaiting() const
{
    pollfd in{MasterFd, POLLIN, 0};
    return ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN);
}

void TSimPtyServer::SendPaced(const QByteArray &bytes, Clock::time_point start)
{
    // Character k is complete on the line (k + 1) character times after the
    // start; each is due at its absolute time, so a late one does not shift the rest.
    const auto charTime = std::chrono::nanoseconds(qint64(1e10 / Options.Baud));
    for (qsizetype k = 0; k < bytes.size() && !Stopping; ++k) {
        std::this_thread::sleep_until(start + charTime * (k + 1));
        WriteAll(bytes.constData() + k, 1);
    }
}

void TSimPtyServer::WriteAll(const char *data, qsizetype size)
{
    bool flushed = false;
    while (size > 0 && !Stopping) {
        const ssize_t n = ::write(MasterFd, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return;
        // The terminal's input queue is full: nobody reads it (no client).
        pollfd out{MasterFd, POLLOUT, 0};
        if (::poll(&out, 1, 50) > 0)
            continue;
        if (flushed)
            return; // drop the rest
        tcflush(SlaveFd, TCIFLUSH);
        flushed = true;
    }
}
