#include "app/ThreadPack.h"

#include "link/DevOper.h"
#include "link/LinkTrace.h"
#include "model/DevInfo.h"
#include "model/Session.h"

#include <algorithm>

QColor LinkColour(TLinkState state)
{
    switch (state) {
    case LinkOk: return QColor(0x00, 0x80, 0x00);
    case LinkBusy: return QColor(0xFF, 0xFF, 0x00);
    case LinkFault:
    default: return QColor(0xFF, 0x00, 0x00);
    }
}

int TThreadPack::UsualMs(TPollPause pause)
{
    switch (pause) {
    case TPollPause::Step: return StepWaitMs;
    case TPollPause::Recovery: return RecoveryWaitMs;
    case TPollPause::Idle: return IdleWaitMs;
    case TPollPause::EmptySweep: return EmptySweepWaitMs;
    }
    return StepWaitMs;
}

TThreadPack::TThreadPack(TSession &session, QObject *window, TPollWindow &view, TPollPacer pacer)
    : Session(session), Model(*session.DevInfo), Window(window), View(view), Pacer(std::move(pacer)),
      Calls(std::make_unique<TThreadCallQueue>())
{
    setObjectName(QStringLiteral("poll"));
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

TThreadPack::~TThreadPack()
{
    Terminate();
    wait();
}

void TThreadPack::Terminate()
{
    {
        const std::lock_guard lock(StopMutex);
        StopFlag = true;
    }
    StopSignal.notify_all();
}

bool TThreadPack::Stopping() const
{
    const std::lock_guard lock(StopMutex);
    return StopFlag;
}

void TThreadPack::Pause(TPollPause pause)
{
    const int usual = UsualMs(pause);
    const int ms = Pacer ? Pacer(pause, usual) : usual;
    std::unique_lock lock(StopMutex);
    StopSignal.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return StopFlag; });
}

void TThreadPack::Update(const std::function<void(TPollWindow &)> &call, bool evenWhenStopping)
{
    if (!evenWhenStopping && Stopping())
        return;
    // The window keeps processing events while it waits for this thread to end,
    // so a call here is always carried out, or dropped with the window. An update
    // still queued when the stop request came is dropped on arrival.
    Calls->Call([this, &call, evenWhenStopping] {
        if (Window && (evenWhenStopping || !Stopping()))
            call(View);
    });
}

void TThreadPack::run()
{
    SetThreadTraceSource(TraceSource::Polling); // this thread's exchanges show as polling
    Execute();
}

void TThreadPack::Execute()
{
    while (!Stopping()) {
        // The on-demand pages send their own commands: stay off the link meanwhile.
        if (Session.ActivePage >= FirstOnDemandPage) {
            Pause(TPollPause::Idle);
            continue;
        }
        const int count = std::clamp<int>(Session.PackCount, 0, MaxPacks);
        bool polled = false;
        for (int i = 0; i < count && !Stopping(); ++i) {
            const RPackSlot slot = Model.GetPackSlot(i);
            if (!slot.Selected)
                continue;
            polled = true;
            Session.SelectedPack = slot.Number;
            Session.SelectedAddress = slot.Address;
            // The banner changes with the values of this pack (ReadAnalog).
            PollPack(slot.Number, slot.Address);
        }
        if (!polled)
            Pause(TPollPause::EmptySweep); // nothing selected: do not spin
    }
    Update([](TPollWindow &w) { w.SetLinkState(LinkFault); }, true);
}

void TThreadPack::PollPack(quint8 pack, quint8 address)
{
    Update([](TPollWindow &w) { w.ShowStatusTime(); });
    if (!Model.IsSerialOpen(Session.Port)) {
        Update([](TPollWindow &w) { w.SetLinkState(LinkFault); });
        ReopenPort();
        Update([](TPollWindow &w) { w.ShowStatusTime(); });
        // A port that cannot be opened is retried once a second, not at full speed.
        if (!Model.IsSerialOpen(Session.Port))
            Pause(TPollPause::Recovery);
        return;
    }
    Update([](TPollWindow &w) { w.SetLinkState(LinkBusy); });
    Model.PolledPack = pack;
    Model.PolledAddress = address;
    // Each pack's identity is read once (and again after a lost answer), so
    // the status bar can name the pack whose values are shown.
    if (Session.NeedDeviceInfo)
        for (RIdentity &identity : Identities)
            identity = RIdentity{{}, 0, true};
    if (Known(pack).Needed && !ReadDeviceInfo(pack, address))
        return;
    Update([](TPollWindow &w) { w.ShowStatusTime(); });
    // The last command of this thread, which may have been the other pack's alarm read.
    if (Model.LastResult == ResultCode::NoResponse)
        RecoverFromNoResponse();
    ReadAnalog(pack, address);
    ReadAlarm(pack, address);
    Update([](TPollWindow &w) { w.ShowStatusTime(); });
}

bool TThreadPack::ReadDeviceInfo(quint8 pack, quint8 address)
{
    if (Stopping())
        return false;
    QString code;
    Model.LastResult = Model.ReadBarCode(address, pack, code);
    RIdentity &identity = Known(pack);
    identity.Code = Model.LastResult == ResultCode::Success ? code : QString();
    if (Stopping())
        return false;
    QString name, manufacturer;
    quint16 version = 0;
    Model.LastResult = Model.ReadDevInfo(address, name, version, manufacturer);
    identity.Version = Model.LastResult == ResultCode::Success ? version : 0;
    identity.Needed = false;
    Session.NeedDeviceInfo = false;
    return true;
}

TThreadPack::RIdentity &TThreadPack::Known(quint8 pack)
{
    static RIdentity none;
    if (pack < 1 || pack > Identities.size()) {
        none = {};
        return none;
    }
    return Identities[pack - 1];
}

void TThreadPack::RecoverFromNoResponse()
{
    Session.NeedDeviceInfo = true;
    for (RIdentity &identity : Identities)
        identity = RIdentity{{}, 0, true};
    Model.SetDeviceCode(QString());
    Model.SoftwareVersion = 0;
    Update([](TPollWindow &w) {
        w.ShowDeviceInfo();
        w.SetLinkState(LinkFault);
    });
    ReopenPort();
    Update([](TPollWindow &w) { w.ShowStatusTime(); });
    Pause(TPollPause::Recovery);
}

void TThreadPack::ReopenPort()
{
    // Once asked to stop, the port belongs to the window again.
    if (Stopping())
        return;
    const quint8 port = Session.Port;
    Model.CloseSerial(port);
    Model.InitSerial(port);
    Model.OpenSerial(port);
}

void TThreadPack::ShowResultState()
{
    const TLinkState state = Model.LastResult == ResultCode::Success ? LinkOk : LinkFault;
    Update([state](TPollWindow &w) {
        w.ShowStatusTime();
        w.SetLinkState(state);
    });
}

void TThreadPack::ReadAnalog(quint8 pack, quint8 address)
{
    if (Stopping())
        return;
    Update([](TPollWindow &w) { w.SetLinkState(LinkBusy); });
    Model.LastResult = Model.PollAnalog(address, pack);
    // Result, banner, address, identity and values of this pack change in
    // one step, so the window never names one pack over another's values.
    const RIdentity identity = Known(pack);
    Model.SetDeviceCode(identity.Code);
    Model.SoftwareVersion = identity.Version;
    const TLinkState state = Model.LastResult == ResultCode::Success ? LinkOk : LinkFault;
    Update([state](TPollWindow &w) {
        w.ShowStatusTime();
        w.SetLinkState(state);
        w.ShowPolledPack();
        w.ShowDeviceInfo();
        w.ShowAnalog();
    });
    Pause(TPollPause::Step);
}

void TThreadPack::ReadAlarm(quint8 pack, quint8 address)
{
    if (Stopping())
        return;
    Update([](TPollWindow &w) { w.SetLinkState(LinkBusy); });
    Model.LastResult = Model.PollAlarm(address, pack);
    ShowResultState();
    Update([](TPollWindow &w) { w.ShowAlarm(); });
    Pause(TPollPause::Step);
}
