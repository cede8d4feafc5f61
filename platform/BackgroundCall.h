#pragma once
// Runs one blocking call (a controller command, which may take seconds on a
// slow line) on a worker thread and then hands the end back to the thread
// that started it, so the window never waits for the serial line. The link's
// command lock keeps such a call from overlapping any other exchange.
//
// What the call produces is handed over through the captures of the two
// functions: the worker is joined before `done` runs, so everything `work`
// wrote is visible there.

#include <QObject>

#include <functional>
#include <mutex>
#include <thread>

class TBackgroundCall : public QObject
{
    Q_OBJECT

public:
    explicit TBackgroundCall(QObject *parent = nullptr);
    // Waits for a running call; its `done` is not run then.
    ~TBackgroundCall() override;

    // Starts `work` on a worker thread; `done` runs on this object's thread
    // once `work` has returned. False, and nothing started, while a call runs.
    bool Start(std::function<void()> work, std::function<void()> done);
    bool Busy() const { return Running; }
    // Waits until the running call has ended and its `done` has run,
    // processing events meanwhile.
    void WaitForEnd();

private:
    void Finish();

    std::thread Worker;
    std::function<void()> Done;
    std::mutex Mutex;
    bool Finished = false; // under Mutex
    bool Running = false;  // this object's thread only
};
