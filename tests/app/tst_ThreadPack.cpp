// The polling thread against the pack simulator on a pseudo-terminal, with a
// window stand-in that records the updates it is asked for: the order of
// commands and updates in a cycle, "Auto" over two packs, the identity read,
// idling above page 2, a lost port, and that updates run on the window thread.

#include "LiveBus.h"
#include "app/ThreadPack.h"
#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/UPSInterface.h"
#include "model/UPSPublic.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records every update as a short word, with the thread it ran on.
class RecordingWindow : public QObject, public TPollWindow
{
public:
    QStringList Calls;
    QList<QThread *> Threads;
    QList<quint8> ShownPacks;

    void ShowPolledPack() override { Note("pack"); ShownPacks << SelectedPack; }
    void ShowStatusTime() override { Note("time"); }
    void ShowDeviceInfo() override { Note("info"); }
    void SetLinkState(TLinkState s) override
    {
        Note(s == LinkOk ? "ok" : s == LinkBusy ? "busy" : "fault");
    }
    void ShowAnalog() override { Note("analog"); }
    void ShowAlarm() override { Note("alarm"); }

private:
    void Note(const char *what)
    {
        Calls << QString::fromLatin1(what);
        Threads << QThread::currentThread();
    }
};

using Request = LiveBus::Request;
constexpr quint8 A = LiveBus::CidAnalog;
constexpr quint8 L = LiveBus::CidAlarm;

// The updates of one cycle of a pack that answers, identity already known.
// The banner, the identity and the values of a pack change in one step,
// after its analog read.
const QStringList OneCycle{"time", "busy", "time",
                           "busy", "time", "ok", "pack", "info", "analog",
                           "busy", "time", "ok", "alarm", "time"};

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
    std::unique_ptr<TDevInfo> model;
    std::unique_ptr<RecordingWindow> window;
    QPointer<TThreadPack> thread;
};

void tst_ThreadPack::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void tst_ThreadPack::init()
{
    bus = std::make_unique<LiveBus>();
    QVERIFY(bus->Start());
    model = std::make_unique<TDevInfo>();
    model->Init();
    Port = COM_AddDevice(bus->DevicePath());
    QVERIFY(Port != 0);
    model->InitSerial(Port);
    QVERIFY(model->OpenSerial(Port));
    window = std::make_unique<RecordingWindow>();
    PackCount = 1;
    ActivePage = 0;
    NeedDeviceInfo = false;
    model->SelectPack(1);
}

void tst_ThreadPack::cleanup()
{
    stop();
    if (model)
        model->CloseSerial(Port);
    window.reset();
    model.reset();
    bus.reset();
}

void tst_ThreadPack::start()
{
    thread = new TThreadPack(*model, window.get(), *window);
}

void tst_ThreadPack::stop()
{
    if (thread)
        thread->Terminate();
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
    QCOMPARE(SelectedPack.load(), quint8(1));
    QCOMPARE(model->PolledPack.load(), quint8(1));
    QCOMPARE(model->LastResult.load(), quint8(0));
}

void tst_ThreadPack::identityReadFirst()
{
    NeedDeviceInfo = true;
    start();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= 5, 10000);
    stop();
    const QList<Request> seen = bus->Requests();
    QCOMPARE(seen.mid(0, 5), (QList<Request>{{1, LiveBus::CidBarCode}, {1, LiveBus::CidDevInfo},
                                             {1, A}, {1, L}, {1, A}}));
    QVERIFY(!NeedDeviceInfo);
    QVERIFY(!model->DeviceCode().isEmpty());
    QVERIFY(model->SoftwareVersion != 0);
}

void tst_ThreadPack::autoPollsBothPacksInTurn()
{
    PackCount = 2;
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
    QTest::qWait(300);
    stop();
    QCOMPARE(bus->Count(), 0);
    QCOMPARE(window->Calls, QStringList{"fault"});
}

void tst_ThreadPack::idlesAbovePageTwoAfterTheSweep()
{
    PackCount = 2;
    model->SelectAllPacks();
    start();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= 1, 10000);
    ActivePage = 3; // during pack 1's cycle: both packs' commands still go out
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= 4 && bus->Requests().last() == (Request{2, L}), 10000);
    const int sent = bus->Count();
    QTest::qWait(1500);
    QCOMPARE(bus->Count(), sent);
    ActivePage = 0;
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() > sent, 10000);
    QCOMPARE(bus->Requests().at(sent), (Request{1, A}));
}

void tst_ThreadPack::lostPortIsRetriedWithoutSpinning()
{
    start();
    QTRY_VERIFY_WITH_TIMEOUT(bus->Count() >= 2, 10000);
    bus.reset(); // the device vanishes
    QTRY_VERIFY_WITH_TIMEOUT(!model->IsSerialOpen(Port), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->Calls.last(), QString("time"), 10000);
    const qsizetype before = window->Calls.size();
    QTest::qWait(1500);
    // A failed re-open waits a second before the next try: a handful of updates, not thousands.
    QVERIFY2(window->Calls.size() - before < 40, qPrintable(QString::number(window->Calls.size() - before)));
    QVERIFY(window->Calls.mid(before).contains("fault"));
    stop();
}

QTEST_MAIN(tst_ThreadPack)
#include "tst_ThreadPack.moc"
