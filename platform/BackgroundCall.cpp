/*
 * Runs one call on a worker thread, then a queued Finish joins it and runs the stored done once
 * the worker has set Finished; Start refuses while Running.
 */
#include "platform/BackgroundCall.h"

#include <QCoreApplication>
#include <QThread>

TBackgroundCall::TBackgroundCall(QObject *parent) : QObject(parent) { }

TBackgroundCall::~TBackgroundCall()
{
    if (Worker.joinable())
        Worker.join();
}

bool TBackgroundCall::Start(std::function<void()> work, std::function<void()> done)
{
    if (Running)
        return false;
    Running = true;
    Done = std::move(done);
    {
        // Cleared so a wake-up left over from an earlier call returns early until this worker
        // ends.
        const std::lock_guard lock(Mutex);
        Finished = false;
    }
    Worker = std::thread([this, work = std::move(work)] {
        work();
        {
            const std::lock_guard lock(Mutex);
            Finished = true;
        }
        // A wake-up only; Finish checks the flag. Dropped with this object.
        QMetaObject::invokeMethod(this, &TBackgroundCall::Finish, Qt::QueuedConnection);
    });
    return true;
}

void TBackgroundCall::Finish()
{
    {
        const std::lock_guard lock(Mutex);
        if (!Running || !Finished)
            return;
    }
    Worker.join();
    Running = false;
    // Done is taken before it runs, so a done that calls Start can store its own.
    auto done = std::move(Done);
    Done = nullptr;
    if (done)
        done();
}

void TBackgroundCall::WaitForEnd()
{
    // Finish is tried directly, since the queued wake-up may not yet have been processed.
    while (Running) {
        Finish();
        if (Running)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (Running)
            QThread::msleep(1);
    }
}
