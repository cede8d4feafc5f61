#pragma once
// TThreadPack: the polling loop. While the serial port is open it polls the
// selected pack or packs one after the other (analog values, then alarm
// state), has the device model decode every answer, and after each step has
// the main window show the result. Window updates run on the window thread
// while this thread waits for them; this thread never touches a widget.
//
// The thread starts at once and frees its object when its loop has ended.
// Terminate() asks it to stop: every wait ends at once, no further command is
// sent and no window update is asked for except the final red indicator.

#include "platform/ThreadCall.h"

#include "core/UPSDef.h"

#include <QColor>
#include <QPointer>
#include <QThread>

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class TDevInfo;
class TSession;

// States of the link indicator.
enum TLinkState { LinkFault, LinkOk, LinkBusy };

// Fill colour of the link indicator for a state.
QColor LinkColour(TLinkState state);

// Why the polling loop pauses.
enum class TPollPause {
    Step,       // after each analog and alarm read
    Recovery,   // after re-opening the port (no response, or the port was lost)
    Idle,       // per check while polling is paused (an on-demand tab shown: FirstOnDemandPage)
    EmptySweep, // after a sweep that found no pack selected
};

// Decides each pause of the polling loop: called on the polling thread with
// the pause and its usual length, returns how many milliseconds to wait. A
// wait still ends at once when the thread is asked to stop. The program leaves
// it empty (usual lengths); tests give one to TThreadPack, or to the window
// (TMainForm, through TPollingControl), and follow the loop pause by pause
// with it, without a clock.
using TPollPacer = std::function<int(TPollPause pause, int usualMs)>;

// The window operations the polling thread asks for. They are called on the
// window thread only.
class TPollWindow
{
public:
    virtual ~TPollWindow() = default;
    virtual void ShowPolledPack() = 0;
    virtual void ShowStatusTime() = 0;
    virtual void ShowDeviceInfo() = 0;
    virtual void SetLinkState(TLinkState state) = 0;
    virtual void ShowAnalog() = 0;
    virtual void ShowAlarm() = 0;
};

class TThreadPack : public QThread
{
    Q_OBJECT
public:
    // Fixed waits, in milliseconds.
    static constexpr int StepWaitMs = 100;      // after each analog and alarm read
    static constexpr int RecoveryWaitMs = 1000; // after re-opening the port on no response
    static constexpr int IdleWaitMs = 1000;     // per check while polling is paused
    static constexpr int EmptySweepWaitMs = 50; // when no pack is selected

    // Usual length of a pause.
    static int UsualMs(TPollPause pause);

    // session: the selection, pack count, port and device model the loop
    // follows (its DevInfo must exist); window: the object that carries out
    // the updates, living on the window thread; view: its update operations;
    // pacer: see TPollPacer. The thread starts at once.
    TThreadPack(TSession &session, QObject *window, TPollWindow &view, TPollPacer pacer = {});
    ~TThreadPack() override;

    // Sets the stop flag; the loop ends at its next check.
    void Terminate();
    bool Stopping() const;

protected:
    void run() override;

private:
    void Execute();
    void PollPack(quint8 pack, quint8 address);
    bool ReadDeviceInfo(quint8 pack, quint8 address);
    void RecoverFromNoResponse();
    void ReopenPort();
    void ReadAnalog(quint8 pack, quint8 address);
    void ReadAlarm(quint8 pack, quint8 address);
    void ShowResultState();

    // Pauses (as long as the pacer says) or until the stop flag is set.
    void Pause(TPollPause pause);
    // Runs an update on the window thread and waits for it; nothing once
    // stopping (unless forced) or when the window is gone.
    void Update(const std::function<void(TPollWindow &)> &call, bool evenWhenStopping = false);

    // What a pack's controller said of itself: device code and software version.
    struct RIdentity
    {
        QString Code;
        quint16 Version = 0;
        bool Needed = false; // to be read at the pack's next cycle
    };
    RIdentity &Known(quint8 pack);

    TSession &Session;
    TDevInfo &Model;
    // Per pack, read on the thread only.
    std::array<RIdentity, MaxPacks> Identities{};
    QPointer<QObject> Window;
    TPollWindow &View;
    TPollPacer Pacer;
    // Created on the window thread: runs the window updates there.
    std::unique_ptr<TThreadCallQueue> Calls;
    mutable std::mutex StopMutex;
    std::condition_variable StopSignal;
    bool StopFlag = false;
};
