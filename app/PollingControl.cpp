/*
 * Tracks the current TThreadPack and the threads asked to stop through QPointer, which becomes
 * null once a thread deletes itself, so Running and Stop never touch a freed thread.
 */
#include "app/PollingControl.h"

#include "model/Delay.h"

TPollingControl::TPollingControl(QObject &window, TPollWindow &view, TPollPacer pacer)
    : Window(window), View(view), Pacer(std::move(pacer))
{ }

TPollingControl::~TPollingControl()
{
    Stop();
    WaitForEnd();
}

void TPollingControl::Start(TSession &session)
{
    Stop();
    // Replaces the pointer only after Stop has moved any earlier thread to Stopping.
    Thread = new TThreadPack(session, &Window, View, Pacer);
}

void TPollingControl::Stop()
{
    if (Thread) {
        Thread->Terminate();
        Stopping.append(Thread);
    }
    Thread.clear();
    // Pruning ended threads here keeps the Stopping list from growing over repeated Start and Stop
    // calls.
    Stopping.removeIf([](const QPointer<TThreadPack> &t) { return t.isNull() || t->isFinished(); });
}

bool TPollingControl::Running() const
{
    if (Thread && !Thread->isFinished())
        return true;
    for (const QPointer<TThreadPack> &t : Stopping)
        if (t && !t->isFinished())
            return true;
    return false;
}

void TPollingControl::WaitForEnd(int minimumMs)
{
    // The window keeps processing events meanwhile, so the thread's pending
    // updates are carried out (or dropped by a closing window).
    if (minimumMs > 0)
        Delay(minimumMs);
    while (Running())
        Delay(20);
}
