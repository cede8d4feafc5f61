/*
 * Plays the device end of a pseudo-terminal. The constructor opens the master, sets the slave line
 * raw and starts a worker thread. The worker polls the master, splits incoming bytes into
 * CR-terminated requests and answers each one through the handler, with optional echo, delay and
 * chunking. The destructor wakes the worker through a pipe, joins it, and only then closes the
 * descriptors. close() alone sets masterFd to -1, which ends the worker and any write in progress.
 */
#include "PtyResponder.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyResponder::PtyResponder()
{
    masterFd = posix_openpt(O_RDWR | O_NOCTTY);
    // Any failure leaves masterFd at -1, so isOpen() is false and no worker thread starts.
    if (masterFd < 0 || grantpt(masterFd) != 0 || unlockpt(masterFd) != 0) {
        if (masterFd >= 0)
            ::close(masterFd);
        masterFd = -1;
        return;
    }
    slavePath = QString::fromLocal8Bit(ptsname(masterFd));
    // Raw mode on the line, so CR and every byte pass unchanged.
    slaveKeepFd = ::open(ptsname(masterFd), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slaveKeepFd, &t);
    cfmakeraw(&t);
    tcsetattr(slaveKeepFd, TCSANOW, &t);
    // Without a pipe, poll ignores the -1 entry and a stop waits for the 200 ms poll timeout
    // instead.
    if (pipe(wakePipe) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    worker = std::thread([this] { run(); });
}

PtyResponder::~PtyResponder()
{
    // stopping is set before the wake byte, so the worker sees it as soon as poll returns.
    stopping = true;
    if (wakePipe[1] >= 0)
        (void)::write(wakePipe[1], "x", 1);
    if (worker.joinable())
        worker.join();
    // Descriptors close only after the join, so the worker never reads from one closed by the
    // destructor.
    close();
    for (int fd : wakePipe)
        if (fd >= 0)
            ::close(fd);
}

void PtyResponder::setHandler(Handler h)
{
    std::lock_guard lock(mutex);
    handler = std::move(h);
}

QByteArray PtyResponder::lastRequest() const
{
    std::lock_guard lock(const_cast<std::mutex &>(mutex));
    return last;
}

void PtyResponder::close()
{
    std::lock_guard lock(mutex);
    if (slaveKeepFd >= 0)
        ::close(slaveKeepFd);
    slaveKeepFd = -1;
    if (masterFd >= 0)
        ::close(masterFd);
    masterFd = -1;
}

void PtyResponder::sendRaw(const QByteArray &bytes) { writeAll(bytes); }

void PtyResponder::writeAll(const QByteArray &bytes)
{
    // Loops until every byte is written. It rereads masterFd each round so a close() from another
    // thread stops it. EINTR and EAGAIN retry; any other error drops the rest.
    qsizetype done = 0;
    while (done < bytes.size()) {
        int fd;
        {
            std::lock_guard lock(mutex);
            fd = masterFd;
        }
        if (fd < 0)
            return;
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
        if (n > 0)
            done += n;
    }
}

void PtyResponder::run()
{
    QByteArray pending;
    while (!stopping) {
        int fd;
        {
            std::lock_guard lock(mutex);
            fd = masterFd;
        }
        if (fd < 0)
            return;
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        // The 200 ms timeout limits how long a stop can wait when no bytes arrive; a wake byte
        // makes poll return early.
        if (poll(fds, 2, 200) <= 0 || stopping)
            continue;
        if (!(fds[0].revents & POLLIN))
            continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        // Requests split across reads are joined here, and bytes after the last CR wait for the
        // next read. For example, "~A\r~B" answers "~A\r" now and keeps "~B".
        pending.append(buf, n);
        qsizetype cr;
        while ((cr = pending.indexOf('\r')) >= 0) {
            const QByteArray request = pending.left(cr + 1);
            pending.remove(0, cr + 1);
            Handler h;
            {
                std::lock_guard lock(mutex);
                last = request;
                h = handler;
            }
            ++requests;
            // The echo goes out before the handler runs, so the program sees it ahead of the
            // answer.
            if (echo)
                writeAll(request);
            // With no handler the answer is empty, so only a possible echo is sent.
            const QByteArray answer = h ? h(request) : QByteArray();
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // Chunk size and pause are read once per answer. For example, 10 bytes in pieces of 4
            // go out as 4, 4 and 2, with a pause after each, the last one included.
            const int piece = chunkBytes;
            if (piece <= 0) {
                writeAll(answer);
                continue;
            }
            for (qsizetype at = 0; at < answer.size(); at += piece) {
                writeAll(answer.mid(at, piece));
                std::this_thread::sleep_for(std::chrono::milliseconds(chunkPauseMs.load()));
            }
        }
    }
}
