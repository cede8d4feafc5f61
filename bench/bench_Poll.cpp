// One poll cycle as the polling thread runs it (analog values, then alarm
// state, through the device model), without the thread's fixed 100 ms waits,
// against the simulator paced at 9600 baud. For a small and a full-size pack
// it prints the measured cycle time, the wire-time bound (request and answer
// characters x 10 bits / 9600 baud, plus the simulator's turnaround for each
// command) and their ratio. Goal: a ratio under 1.05. Then, for the small
// pack, a cycle whose analog read gets no answer and the cycle after it: the
// serial layer waits for a quiet line before the next request after a
// time-out (so a late answer cannot be taken for the next one), and only
// then. Asserts nothing.
//
// Then a whole rack: the polling thread itself sweeping sixteen packs of 16
// cells and 4 sensors with "Auto", against the wire-time bound of the sweep
// plus the thread's fixed waits (100 ms after each of the 32 commands).
//
// The cycles and the rack sweep run twice: with the link trace off and on
// (every exchange recorded into the trace's ring). Last, what one record
// costs the exchanging thread: building it and moving it into the ring.

#include "SimBus.h"
#include "app/ThreadPack.h"
#include "link/LinkTrace.h"
#include "model/DevInfo.h"
#include "model/Session.h"
#include "platform/SerialReceive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The parameter catalogue every model of this program takes its fresh sets from.
const TParameterInfo Catalogue;

struct RCycle
{
    double Ms = 0;
    int Chars = 0; // request and answer characters of both commands
    bool Ok = false;
};

int exchangedChars(const TDevOper &op) { return int(op.TxTextLen) + int(op.RxTextLen); }

RCycle pollCycle(TDevInfo &model)
{
    RCycle c;
    QElapsedTimer t;
    t.start();
    const quint8 analog = model.PollAnalog(1, 1);
    c.Chars = exchangedChars(*model.DevOper);
    const quint8 alarm = model.PollAlarm(1, 1);
    c.Ms = double(t.nsecsElapsed()) / 1e6;
    c.Chars += exchangedChars(*model.DevOper);
    c.Ok = analog == 0 && alarm == 0;
    return c;
}

// Starts the simulator paced at 9600 baud (5 ms turnaround) with the port open.
bool openBus(SimBus &bus)
{
    QString error;
    if (bus.Open(&error))
        return true;
    std::printf("cannot open the simulated bus: %s\n", qPrintable(error));
    return false;
}

void measure(int cells, int temps, int cycles)
{
    TSimConfig config;
    config.Packs = {TSimPackConfig{1}};
    config.Packs[0].Cells = cells;
    config.Packs[0].Temperatures = temps;
    config.Hold = true;
    SimBus bus(config, RSimServerOptions{});
    if (!openBus(bus))
        return;
    TDevInfo model;
    model.Init(Catalogue);
    model.DevOper->SetPortNumber(bus.PortNumber());
    pollCycle(model); // one cycle before measuring, so first-use costs do not count

    std::vector<double> times;
    int chars = 0;
    for (int i = 0; i < cycles; ++i) {
        const RCycle c = pollCycle(model);
        if (!c.Ok) {
            std::printf("  cycle %d failed\n", i);
            continue;
        }
        times.push_back(c.Ms);
        chars = c.Chars;
    }
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    const double mean = sum / double(times.size());
    const double median = times[times.size() / 2];
    const double bound = chars * bus.Server().CharTimeUs() / 1e3 + 2.0 * bus.Server().TurnaroundMs();
    std::printf("%3d cells / %2d sensors: %5d characters, bound %8.1f ms | measured mean %8.1f ms, "
                "median %8.1f ms, best %8.1f ms, worst %8.1f ms | ratio mean %.3f, median %.3f (%zu cycles)\n",
                cells, temps, chars, bound, mean, median, times.front(), times.back(), mean / bound, median / bound,
                times.size());
}

// Takes the thread's window updates and notes when each sweep starts.
class TSweepClock : public QObject, public TPollWindow
{
public:
    QElapsedTimer Clock;
    std::vector<double> SweepStartsMs;
    int Answered = 0; // analog reads answered
    TDevInfo *Model = nullptr;
    const TSession *Session = nullptr;

    void ShowPolledPack() override
    {
        if (Session->SelectedPack == 1)
            SweepStartsMs.push_back(double(Clock.nsecsElapsed()) / 1e6);
    }
    void ShowStatusTime() override { }
    void ShowDeviceInfo() override { }
    void SetLinkState(TLinkState) override { }
    void ShowAnalog() override { Answered += Model->LastResult == 0 ? 1 : 0; }
    void ShowAlarm() override { }
};

void measureRack(int packs, int sweeps)
{
    TSimConfig config;
    config.Packs.clear();
    for (int n = 1; n <= packs; ++n)
        config.Packs.push_back(TSimPackConfig{quint8(n)});
    config.Hold = true;
    SimBus bus(config, RSimServerOptions{});
    if (!openBus(bus))
        return;
    // The polling thread's session, with its model on the bus's port.
    TSession session;
    session.DevInfo = std::make_unique<TDevInfo>();
    TDevInfo &model = *session.DevInfo;
    model.Init(Catalogue);
    session.Port = bus.PortNumber();
    model.DevOper->UsePortNumber(session.Port);
    // Characters of one pack's cycle; every pack of the rack has the same build.
    const int chars = pollCycle(model).Chars;
    session.PackCount = quint8(packs);
    session.ActivePage = EMainTab::LiveMonitor;
    session.NeedDeviceInfo = false;
    model.SelectAllPacks();

    // For reference: the same sweep made directly on this thread, without the
    // polling thread's window updates.
    double directMs = 0;
    {
        QElapsedTimer t;
        t.start();
        for (int n = 1; n <= packs; ++n) {
            model.PollAnalog(quint8(n), quint8(n));
            QThread::msleep(100);
            model.PollAlarm(quint8(n), quint8(n));
            QThread::msleep(100);
        }
        directMs = double(t.nsecsElapsed()) / 1e6;
    }
    TSweepClock window;
    window.Model = &model;
    window.Session = &session;
    window.Clock.start();
    // The thread deletes itself when its loop has ended.
    QPointer<TThreadPack> thread = new TThreadPack(session, &window, window);
    // The first sweep start is not timed; then `sweeps` whole sweeps.
    while (int(window.SweepStartsMs.size()) < sweeps + 2)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    thread->Terminate();
    while (thread && !thread->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();

    std::vector<double> times;
    for (size_t i = 1; i + 1 < window.SweepStartsMs.size(); ++i)
        times.push_back(window.SweepStartsMs[i + 1] - window.SweepStartsMs[i]);
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    const double mean = sum / double(times.size());
    const int commands = 2 * packs;
    const double wire = packs * chars * bus.Server().CharTimeUs() / 1e3 + commands * bus.Server().TurnaroundMs();
    const double bound = wire + commands * double(TThreadPack::StepWaitMs);
    std::printf(
        "%d-pack sweep (16 cells / 4 sensors each, \"Auto\"): wire %8.1f ms + waits %6d ms = bound %8.1f ms"
        " | measured mean %8.1f ms, best %8.1f ms, worst %8.1f ms | ratio mean %.3f (%zu sweeps, %d reads answered)"
        " | same sweep without the thread %8.1f ms\n",
        packs, wire, commands * TThreadPack::StepWaitMs, bound, mean, times.front(), times.back(), mean / bound,
        times.size(), window.Answered, directMs);
}

void measureAfterTimeout(int cells, int temps)
{
    TSimConfig config;
    config.Packs = {TSimPackConfig{1}};
    config.Packs[0].Cells = cells;
    config.Packs[0].Temperatures = temps;
    config.Hold = true;
    SimBus bus(config, RSimServerOptions{});
    if (!openBus(bus))
        return;
    TDevInfo model;
    model.Init(Catalogue);
    model.DevOper->SetPortNumber(bus.PortNumber());
    const RCycle before = pollCycle(model);
    bus.Engine().QueueFault(TSimFault::NoAnswer); // the next analog read
    const RCycle timedOut = pollCycle(model);
    const RCycle after = pollCycle(model);
    const RCycle later = pollCycle(model);
    std::printf("%3d cells / %2d sensors after a time-out: healthy cycle %8.1f ms | cycle with the analog "
                "read unanswered %8.1f ms (time-out 2500 ms, quiet line %d ms before the alarm read) | "
                "the cycle that follows %8.1f ms%s | the next %8.1f ms\n",
                cells, temps, before.Ms, timedOut.Ms, TLineGuard::QuietMs, after.Ms, after.Ok ? "" : " (failed)",
                later.Ms);
}

// Building a record of a 16-cell analog exchange (request, answer with an
// echo) and recording it, as the link does after each exchange.
void measureRecordCost()
{
    const QByteArray request(20, 'A');
    const QByteArray received(20 + 412, 'B');
    TLinkTrace trace;
    constexpr int Records = 200000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Records; ++i) {
        RTraceEntry e;
        e.TimeMs = i;
        e.Address = quint8(1 + i % 16);
        e.Cid2 = 0x42;
        e.Request = QByteArray(request.constData(), request.size());
        e.Received = QByteArray(received.constData(), received.size());
        trace.Record(std::move(e));
    }
    const double ns = double(t.nsecsElapsed()) / Records;
    std::printf("trace record (build the record with its copies of the %lld + %lld characters, move it into a "
                "ring of %zu, count it): %.0f ns per exchange\n",
                qint64(request.size()), qint64(received.size()), trace.Capacity(), ns);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    std::printf("poll cycle (analog values, then alarm state) at 9600 baud, goal: ratio under 1.05\n");
    for (const bool traced : {false, true}) {
        LinkTrace().SetEnabled(traced);
        std::printf("-- link trace %s --\n", traced ? "on" : "off");
        measure(16, 4, 20);
        measure(255, 48, 6);
        measureRack(MaxPacks, 3);
    }
    measureAfterTimeout(16, 4);
    measureRecordCost();
    return 0;
}
