#pragma once
// TPollingControl: the life of the window's polling thread. Start() begins a
// TThreadPack, Stop() asks it to end without waiting (the thread frees itself
// when its loop is done), Running() tells whether any thread started here is
// still alive, and WaitForEnd() keeps the window thread processing events
// until all have ended. At most one thread polls at a time: starting again
// first stops the one running (the port was lost and is opened again by hand).
// Every thread started here pauses as the control's pacer says (TPollPacer;
// none: the usual lengths).

#include "app/ThreadPack.h"

#include <QList>
#include <QPointer>

class TSession;

class TPollingControl
{
public:
    // window: the object that carries out the thread's updates; view: its
    // update operations. Both outlive this control. pacer: given to every
    // thread started here.
    TPollingControl(QObject &window, TPollWindow &view, TPollPacer pacer = {});
    // Stops every thread and waits for it, processing window events meanwhile.
    ~TPollingControl();
    TPollingControl(const TPollingControl &) = delete;
    TPollingControl &operator=(const TPollingControl &) = delete;

    void Start(TSession &session);
    void Stop();
    bool Running() const;
    // Waits at least minimumMs, and until every thread started here has ended.
    void WaitForEnd(int minimumMs = 0);

private:
    QObject &Window;
    TPollWindow &View;
    TPollPacer Pacer;
    QPointer<TThreadPack> Thread;
    QList<QPointer<TThreadPack>> Stopping;
};
