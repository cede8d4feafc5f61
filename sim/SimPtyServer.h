#pragma once
// TSimPtyServer: puts a TSimEngine on a pseudo-terminal so that the tool (or
// anything that opens a serial device) can talk to the simulated packs. It
// serves in a thread of its own: it collects request texts up to their CR,
// lets the engine answer, sends the echo at once and the answer after the
// turnaround, one character at a time at the pace of the line (10 bits a
// character) scheduled against an absolute clock, so the pace does not drift.
// An answer that is still waiting when the next request comes is dropped,
// except a late one (the late fault): that goes out at its time, and the
// requests that came meanwhile are answered behind it, as a controller that
// answers after the tool's time-out does.
//
// The server keeps a descriptor of the terminal's own side open, so the line
// stays up while no client has it open (no hang-ups, no busy loop), and it
// clears the exclusive-open flag that serial libraries set, so a client that
// was killed can open the device again.

#include "sim/SimEngine.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

struct RSimServerOptions
{
    bool Pacing = true; // false: answers go out in one piece (fast tests)
    int Baud = 9600;
    int TurnaroundMs = 5; // quiet time between the request's CR and the answer
    QString LinkPath;     // a symbolic link to the device, kept while serving
};

class TSimPtyServer
{
public:
    using Clock = std::chrono::steady_clock;
    // Called in the server thread for each request the engine handled.
    using Logger = std::function<void(const QByteArray &request, const RSimReply &reply)>;

    explicit TSimPtyServer(TSimEngine &engine, RSimServerOptions options = {});
    ~TSimPtyServer();
    TSimPtyServer(const TSimPtyServer &) = delete;
    TSimPtyServer &operator=(const TSimPtyServer &) = delete;

    // Opens the pseudo-terminal, makes the link and starts serving.
    bool Start(QString *error = nullptr);
    // Stops serving, closes the terminal and removes the link. Safe to repeat.
    void Stop();
    bool Running() const { return Worker.joinable(); }

    QString DevicePath() const { return SlavePath; }
    QString LinkPath() const { return Options.LinkPath; }
    bool Pacing() const { return Options.Pacing; }
    int TurnaroundMs() const { return Options.TurnaroundMs; }
    // Time of one character on the line: 10 bits (start, 8 data, stop).
    double CharTimeUs() const { return 1e7 / Options.Baud; }
    // Answers sent, and answers dropped because a new request came first.
    int AnswersSent() const { return Sent; }
    int AnswersAbandoned() const { return Abandoned; }

    void SetLogger(Logger logger);

private:
    void Run();
    // `moreQueued`: another complete request is already waiting behind this one.
    void Serve(const QByteArray &request, bool moreQueued);
    void AdvanceEngine();
    // Waits until `until`; false when input arrived first or the server stops.
    bool WaitQuiet(Clock::time_point until);
    // Waits until `until` whatever arrives, noting whether input came;
    // false when the server stops.
    bool WaitStopping(Clock::time_point until, bool &inputCame);
    bool InputWaiting() const;
    void SendPaced(const QByteArray &bytes, Clock::time_point start);
    void WriteAll(const char *data, qsizetype size);
    void ClearExclusive();
    bool MakeLink(QString *error);
    void RemoveLink();

    TSimEngine &Engine;
    RSimServerOptions Options;
    int MasterFd = -1;
    int SlaveFd = -1;
    int WakePipe[2] = {-1, -1};
    QString SlavePath;
    bool LinkMade = false;
    std::thread Worker;
    std::atomic<bool> Stopping{false};
    std::atomic<int> Sent{0};
    std::atomic<int> Abandoned{0};
    // After a late answer: the requests queued behind it are answered too.
    bool InsistChain = false;
    Clock::time_point LastAdvance;
    qint64 CarriedUs = 0;
    std::mutex LoggerMutex;
    Logger Log;
};
