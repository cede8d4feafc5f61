#pragma once
// Runs functions on the thread of a QObject and lets the caller wait for them.
//
// Qt's blocking queued call does the same, but its hand-off goes through
// Qt's own futex-based locks, which thread checkers cannot see; every call
// then shows up as a data race. Here the function and its completion pass
// through a std::mutex and std::condition_variable, and Qt only carries a
// content-free wake-up, so the hand-off is visible and checkable.

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TThreadCallQueue : public QObject
{
    Q_OBJECT

public:
    // The queue runs its calls on the thread it lives in (its parent's thread).
    explicit TThreadCallQueue(QObject *parent = nullptr);
    ~TThreadCallQueue() override;

    // Runs fn on the queue's thread and waits until it has run. On the queue's
    // own thread fn runs at once. Returns false, without running fn, when the
    // queue has been destroyed meanwhile.
    bool Call(std::function<void()> fn);

private slots:
    void Drain();

private:
    struct Job
    {
        std::function<void()> Fn;
        bool Finished = false;
        bool Ran = false;
    };
    struct State
    {
        std::mutex Mutex;
        std::condition_variable Finished;
        std::deque<std::shared_ptr<Job>> Jobs;
        QObject *Target = nullptr; // null once the queue is gone
    };
    std::shared_ptr<State> Shared;

public:
    // A handle that stays valid after the queue is destroyed; calls through it then fail.
    class Handle
    {
    public:
        Handle() = default;
        bool Call(std::function<void()> fn) const;

    private:
        friend class TThreadCallQueue;
        explicit Handle(std::shared_ptr<State> s) : Shared(std::move(s)) { }
        std::shared_ptr<State> Shared;
    };
    Handle GetHandle() const { return Handle(Shared); }

private:
    static bool CallOn(const std::shared_ptr<State> &state, std::function<void()> fn);
};
