#pragma once
// A small controller stand-in for transport tests: opens a pseudo-terminal,
// reads what the program sends, and answers through a callback, optionally
// after a delay and in pieces. Runs in a thread of its own.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class PtyResponder
{
public:
    // Called with each complete request text ("~" .. CR); returns what to send back.
    using Handler = std::function<QByteArray(const QByteArray &request)>;

    PtyResponder();
    ~PtyResponder();
    PtyResponder(const PtyResponder &) = delete;
    PtyResponder &operator=(const PtyResponder &) = delete;

    bool isOpen() const { return masterFd >= 0; }
    QString devicePath() const { return slavePath; }

    void setHandler(Handler h);
    void setDelayMs(int ms) { delayMs = ms; }
    // Sends the answer in pieces of this many bytes with pauseMs between them (0 = whole).
    void setChunks(int bytes, int pauseMs)
    {
        chunkBytes = bytes;
        chunkPauseMs = pauseMs;
    }
    // Echo the request back before answering, as many RS-485 adapters do.
    void setEcho(bool on) { echo = on; }
    // Writes bytes now, without a request (stale data on the line).
    void sendRaw(const QByteArray &bytes);
    int requestCount() const { return requests; }
    QByteArray lastRequest() const;
    // Closes the master side: the device vanishes for the program.
    void close();

private:
    void run();
    void writeAll(const QByteArray &bytes);

    int masterFd = -1;
    int slaveKeepFd = -1;
    QString slavePath;
    Handler handler;
    std::mutex mutex;
    QByteArray last;
    std::atomic<int> delayMs{0};
    std::atomic<int> chunkBytes{0};
    std::atomic<int> chunkPauseMs{0};
    std::atomic<bool> echo{false};
    std::atomic<int> requests{0};
    std::atomic<bool> stopping{false};
    int wakePipe[2] = {-1, -1};
    std::thread worker;
};
