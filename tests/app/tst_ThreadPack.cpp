// The polling thread against the pack simulator, with a window stand-in that
// records the updates it is asked for: the order of commands and updates in a
// cycle, "Auto" over two packs, the identity read, idling on the on-demand tabs, a lost
// port, and that updates run on the window thread.
//
// The port is the simulator's pseudo-terminal, but the exchanges reach the
// simulator in memory and the loop's pauses go through a pacer that records
// them, so the tests follow the loop step by step, never by the clock.

#include "LiveBus.h"
#include "app/ThreadPack.h"
#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "platform/SerialPorts.h"
#include "model/Session.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <condition_variable>
#include <mutex>

namespace {

// Records every update as a short word, with the thread it ran on.
class RecordingWindow : public QObject, public TPollWindow
{
public:
    explicit RecordingWindow(const TSession &session) : Session(session) { }

    QStringList Calls;
    QList<QThread *> Threads;
    QList<quint8> ShownPacks;

    void ShowPolledPack() override
    {
        Note("pack");
        ShownPacks << Session.SelectedPack;
    }
    void ShowStatusTime() override { Note("time"); }
    void ShowDeviceInfo() override { Note("info"); }
    void SetLinkState(TLinkState s) override { Note(s == LinkOk ? "ok" : s == LinkBusy ? "busy" : "fault"); }
    void ShowAnalog() override { Note("analog"); }
    void ShowAlarm() override { Note("alarm"); }

private:
    const TSession &Session;

    void Note(const char *what)
    {
        Calls << QString::fromLatin1(what);
        Threads << QThread::currentThread();
    }
};

// The pacer of the loop under test: records every pause with the number of
// window updates made before it, lets it pass at once, and holds the pauses
// beyond a limit until the limit is raised.
class PauseLog
{
public:
    struct Entry
    {
        TPollPause Pause;
        int UsualMs;
        qsizetype UpdatesBefore;
    };

    explicit PauseLog(const RecordingWindow &window) : Window(window) { }

    TPollPacer Pacer()
    {
        return [this](TPollPause pause, int usualMs) {
            std::unique_lock lock(Mutex);
            // The window's list is only written during updates, which this
            // thread waits for, so reading its size here is safe.
            Seen.append({pause, usualMs, Window.Calls.size()});
            Changed.wait(lock, [this] { return Seen.size() <= Limit; });
            return 0;
        };
    }
    // Pauses after the first `count` wait until the limit is raised again.
    void HoldAfter(qsizetype count)
    {
        const std::lock_guard lock(Mutex);
        Limit = count;
        Changed.notify_all();
    }
    void Release() { HoldAfter(LLONG_MAX); }
    QList<Entry> Entries() const
    {
        const std::lock_guard lock(Mutex);
        return Seen;
    }
    int Count(TPollPause pause) const
    {
        const std::lock_guard lock(Mutex);
        return int(std::count_if(Seen.begin(), Seen.end(), [pause](const Entry &e) { return e.Pause == pause; }));
    }
    int Count() const
    {
        const std::lock_guard lock(Mutex);
        return int(Seen.size());
    }

private:
    const RecordingWindow &Window;
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    QList<Entry> Seen;
    qsizetype Limit = LLONG_MAX;
};

using Request = LiveBus::Request;
constexpr quint8 A = LiveBus::CidAnalog;
constexpr quint8 L = LiveBus::CidAlarm;

// The updates of one cycle of a pack that answers, identity already known.
// The banner, the identity and the values of a pack change in one step,
// after its analog read.
const QStringList OneCycle{"time", "busy",   "time", "busy", "time", "ok",    "pack",
                           "info", "analog", "busy", "time", "ok",   "alarm", "time"};

} // namespace

class tst_ThreadPack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneCycleInOrder();
    void identityReadFirst();
    void autoPollsBothPacksInTurn();
    void noSelectedPackPollsNothing();
    void idlesAbovePageTwoAfterTheSweep();
    void lostPortIsRetriedWithoutSpinning();

private:
    void start();
    void stop();

    QTemporaryDir config;
    std::unique_ptr<LiveBus> bus;
    // The polling thread's session; its device model is made by each test's
    // init() on the simulator's in-memory link.
    TSession session;
    TDevInfo *model = nullptr;
    std::unique_ptr<RecordingWindow> window;
    std::unique_ptr<PauseLog> pauses;
    QPointer<TThreadPack> thread;
};

void tst_ThreadPack::initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }

void tst_ThreadPack::init()
{
    bus = std::make_unique<LiveBus>();
    QVERIFY(bus->Start());
    session.ParameterInfo = std::make_unique<TParameterInfo>();
    session.DevInfo = std::make_unique<TDevInfo>();
    model = session.DevInfo.get();
    model->Init(*session.ParameterInfo);
    model->DevOper->UsePortNumber(session.Port);
    model->DevOper->SetLinkPort(bus->InMemory());
    session.Port = COM_AddDevice(bus->DevicePath());
    QVERIFY(session.Port != 0);
    model->InitSerial(session.Port);
    QVERIFY(model->OpenSerial(session.Port));
    window = std::make_unique<RecordingWindow>(session);
    pauses = std::make_unique<PauseLog>(*window);
    session.PackCount = 1;
    session.ActivePage = EMainTab::LiveMonitor;
    session.NeedDeviceInfo = false;
    model->SelectPack(1);
}

void tst_ThreadPack::cleanup()
{
    stop();
    if (model)
        model->CloseSerial(session.Port);
    pauses.reset();
    window.reset();
    session.Finish();
    model = nullptr;
    bus.reset();
}

void tst_ThreadPack::start() { thread = new TThreadPack(session, window.get(), *window, pauses->Pacer()); }

void tst_ThreadPack::stop()
{
    if (thread)
        thread->Terminate();
    if (pauses)
        pauses->Release();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 10000); // ended and freed itself
}

void tst_ThreadPack::oneCycleInOrder()
{
    start();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= 6, 10000);
    stop();
    QCOMPARE(window->Calls.mid(0, OneCycle.size()), OneCycle);
    QCOMPARE(window->Calls.mid(OneCycle.size(), OneCycle.size()), OneCycle);
    QCOMPARE(window->Calls.last(), QString("fault")); // the indicator ends red
    for (QThread *t : window->Threads)
        QCOMPARE(t, QThread::currentThread());
    const QList<Request> seen = bus->Requests();
    for (int i = 0; i < 6; ++i)
        QCOMPARE(seen[i], (Request{1, i % 2 == 0 ? A : L}));
    QCOMPARE(session.SelectedPack.load(), quint8(1));
    QCOMPARE(model->PolledPack.load(), quint8(1));
    QCOMPARE(model->LastResult.load(), quint8(0));
}

void tst_ThreadPack::identityReadFirst()
{
    session.NeedDeviceInfo = true;
    start();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= 5, 10000);
    stop();
    const QList<Request> seen = bus->Requests();
    QCOMPARE(seen.mid(0, 5),
             (QList<Request>{{1, LiveBus::CidBarCode}, {1, LiveBus::CidDevInfo}, {1, A}, {1, L}, {1, A}}));
    QVERIFY(!session.NeedDeviceInfo);
    QVERIFY(!model->DeviceCode().isEmpty());
    QVERIFY(model->SoftwareVersion != 0);
}

void tst_ThreadPack::autoPollsBothPacksInTurn()
{
    session.PackCount = 2;
    model->SelectAllPacks();
    start();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= 8, 10000);
    stop();
    const QList<Request> seen = bus->Requests();
    const QList<Request> sweep{{1, A}, {1, L}, {2, A}, {2, L}};
    QCOMPARE(seen.mid(0, 4), sweep);
    QCOMPARE(seen.mid(4, 4), sweep);
    QCOMPARE(window->ShownPacks.mid(0, 4), (QList<quint8>{1, 2, 1, 2}));
}

void tst_ThreadPack::noSelectedPackPollsNothing()
{
    // Pack 2 selected while only the first slot is swept (the count was lowered).
    model->SelectPack(2);
    start();
    QTRY_VERIFY_WITH_TIMEOUT(pauses->Count(TPollPause::EmptySweep) >= 3, 10000);
    stop();
    QCOMPARE(pauses->Count(), pauses->Count(TPollPause::EmptySweep));
    QCOMPARE(pauses->Entries().first().UsualMs, TThreadPack::EmptySweepWaitMs);
    QCOMPARE(bus->Count(), 0);
    QCOMPARE(window->Calls, QStringList{"fault"});
}

void tst_ThreadPack::idlesAbovePageTwoAfterTheSweep()
{
    session.PackCount = 2;
    model->SelectAllPacks();
    pauses->HoldAfter(0);
    start();
    // Held in the pause after pack 1's analog read.
    QTRY_COMPARE_WITH_TIMEOUT(pauses->Count(), 1, 10000);
    QCOMPARE(bus->Requests(), (QList<Request>{{1, A}}));
    session.ActivePage = FirstOnDemandPage; // during pack 1's cycle: both packs' commands still go out
    // Three more steps finish the sweep, then the loop idles: held at the fourth idle check.
    pauses->HoldAfter(7);
    QTRY_COMPARE_WITH_TIMEOUT(pauses->Count(), 8, 10000);
    QCOMPARE(pauses->Count(TPollPause::Step), 4);
    QCOMPARE(pauses->Count(TPollPause::Idle), 4); // no other pause, no command between
    QCOMPARE(pauses->Entries().last().UsualMs, TThreadPack::IdleWaitMs);
    QCOMPARE(bus->Requests(), (QList<Request>{{1, A}, {1, L}, {2, A}, {2, L}}));
    session.ActivePage = EMainTab::LiveMonitor;
    pauses->Release();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() > 4, 10000);
    QCOMPARE(bus->Requests().at(4), (Request{1, A}));
}

void tst_ThreadPack::lostPortIsRetriedWithoutSpinning()
{
    start();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= 2, 10000);
    bus->Unplug(); // the device vanishes
    QTRY_VERIFY_WITH_TIMEOUT(pauses->Count(TPollPause::Recovery) >= 4, 10000);
    // Taken while the loop runs: once stopping it asks for no more updates.
    const QList<PauseLog::Entry> entries = pauses->Entries();
    const QStringList calls = window->Calls;
    stop();
    QVERIFY(!model->IsSerialOpen(session.Port));
    // Every try to get the port back is followed by the recovery pause of a
    // second: a handful of updates between two pauses, never a busy retry.
    // (Before the first pause the lost answers themselves are shown.)
    QList<PauseLog::Entry> recoveries;
    for (const PauseLog::Entry &e : entries)
        if (e.Pause == TPollPause::Recovery)
            recoveries << e;
    for (qsizetype i = 2; i < recoveries.size(); ++i) {
        QCOMPARE(recoveries[i].UsualMs, TThreadPack::RecoveryWaitMs);
        const qsizetype from = recoveries[i - 1].UpdatesBefore;
        const QStringList between = calls.mid(from, recoveries[i].UpdatesBefore - from);
        QVERIFY2(between.size() <= 6, qPrintable(between.join(' ')));
        QVERIFY2(between.contains("fault"), qPrintable(between.join(' ')));
    }
}

QTEST_MAIN(tst_ThreadPack)
#include "tst_ThreadPack.moc"
