#pragma once
// TSimTcpServer: puts a TSimEngine behind a TCP port, as a serial device
// server puts a bus of controllers on the network. Each connection carries
// request texts up to their CR; the engine answers each, the echo (when the
// engine sends one) goes out at once and the answer after the turnaround, in
// one piece (the network, not the line, sets the pace). As on the serial
// line, an answer still waiting when the next request comes is dropped,
// except a late one (the late fault): that goes out at its time, and the
// answers of requests that came meanwhile follow it.
//
// It serves in a thread of its own with its own event loop, so the program's
// main thread (and a test's) stays free. Port 0 picks a free port; Address()
// then names the one taken.

#include "sim/SimEngine.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

struct RSimTcpOptions
{
    QString Host = QStringLiteral("127.0.0.1");
    quint16 Port = 0;     // 0: any free port
    int TurnaroundMs = 5; // quiet time between the request's CR and the answer
};

class TSimTcpServer
{
public:
    // Called in the server thread for each request the engine handled.
    using Logger = std::function<void(const QByteArray &request, const RSimReply &reply)>;

    explicit TSimTcpServer(TSimEngine &engine, RSimTcpOptions options = {});
    ~TSimTcpServer();
    TSimTcpServer(const TSimTcpServer &) = delete;
    TSimTcpServer &operator=(const TSimTcpServer &) = delete;

    // Listens and starts serving; false (with the reason) when the address
    // cannot be listened on.
    bool Start(QString *error = nullptr);
    // Closes every connection and stops listening. Safe to repeat.
    void Stop();
    bool Running() const { return Thread.isRunning(); }

    // "tcp://HOST:PORT" of the listening port, as the tool's --port takes it.
    QString Address() const;
    quint16 Port() const { return ListenPort; }
    // Closes every open connection at once, as a device server that is
    // restarted does; the server keeps listening.
    void DropClients();
    int Connections() const { return Accepted; }
    int AnswersSent() const { return Sent; }
    int AnswersAbandoned() const { return Abandoned; }

    void SetLogger(Logger logger);

private:
    class TWorker;
    friend class TWorker;

    TSimEngine &Engine;
    RSimTcpOptions Options;
    QThread Thread;
    std::unique_ptr<TWorker> Worker;
    std::atomic<quint16> ListenPort{0};
    std::atomic<int> Accepted{0};
    std::atomic<int> Sent{0};
    std::atomic<int> Abandoned{0};
};
