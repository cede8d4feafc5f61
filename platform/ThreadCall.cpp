/*
 * Runs functions on a queue object's thread and blocks the caller until they finish. CallOn runs a
 * function at once on that thread; from any other thread it queues a Job in the shared State,
 * posts a queued Drain call and waits on the condition variable until that Job is Finished. Drain
 * takes jobs one at a time and runs each with the mutex released. The destructor clears Target and
 * marks pending jobs finished but not Ran, so their callers get false, as do later calls through a
 * Handle.
 */
#include "platform/ThreadCall.h"

#include <QThread>

TThreadCallQueue::TThreadCallQueue(QObject *parent) : QObject(parent), Shared(std::make_shared<State>())
{
    Shared->Target = this;
}

TThreadCallQueue::~TThreadCallQueue()
{
    // Release every waiting caller: their calls will not run any more.
    std::lock_guard lock(Shared->Mutex);
    Shared->Target = nullptr;
    for (const auto &job : Shared->Jobs)
        job->Finished = true;
    Shared->Jobs.clear();
    Shared->Finished.notify_all();
}

bool TThreadCallQueue::Call(std::function<void()> fn) { return CallOn(Shared, std::move(fn)); }

bool TThreadCallQueue::Handle::Call(std::function<void()> fn) const { return Shared && CallOn(Shared, std::move(fn)); }

bool TThreadCallQueue::CallOn(const std::shared_ptr<State> &state, std::function<void()> fn)
{
    auto job = std::make_shared<Job>();
    job->Fn = std::move(fn);
    std::unique_lock lock(state->Mutex);
    if (!state->Target)
        return false;
    if (state->Target->thread() == QThread::currentThread()) {
        // Unlocking before fn runs lets fn call through the same queue again without blocking on
        // the mutex.
        lock.unlock();
        job->Fn();
        return true;
    }
    state->Jobs.push_back(job);
    // Posting under the lock: the queue cannot be destroyed in between.
    QMetaObject::invokeMethod(state->Target, "Drain", Qt::QueuedConnection);
    // The wait releases the mutex while blocked, so Drain and the destructor can take it.
    state->Finished.wait(lock, [&] { return job->Finished; });
    return job->Ran;
}

void TThreadCallQueue::Drain()
{
    const std::shared_ptr<State> state = Shared;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(state->Mutex);
            if (state->Jobs.empty())
                return;
            job = state->Jobs.front();
            state->Jobs.pop_front();
        }
        job->Fn();
        std::lock_guard lock(state->Mutex);
        job->Ran = true;
        job->Finished = true;
        state->Finished.notify_all();
    }
}
