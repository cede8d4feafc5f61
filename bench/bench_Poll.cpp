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

#include "SimBus.h"
#include "model/DevInfo.h"
#include "platform/SerialReceive.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct RCycle
{
    double Ms = 0;
    int Chars = 0; // request and answer characters of both commands
    bool Ok = false;
};

int exchangedChars(const TDevOper &op)
{
    return int(op.TxTextLen) + int(op.RxTextLen);
}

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

void measure(int cells, int temps, int cycles)
{
    TSimConfig config;
    config.Packs = {TSimPackConfig{1}};
    config.Packs[0].Cells = cells;
    config.Packs[0].Temperatures = temps;
    config.Hold = true;
    RSimServerOptions paced; // 9600 baud, 5 ms turnaround
    SimBus bus(config, paced);
    QString error;
    if (!bus.Open(&error)) {
        std::printf("cannot open the simulated bus: %s\n", qPrintable(error));
        return;
    }
    TDevInfo model;
    model.Init();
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
                cells, temps, chars, bound, mean, median, times.front(), times.back(), mean / bound,
                median / bound, times.size());
}

void measureAfterTimeout(int cells, int temps)
{
    TSimConfig config;
    config.Packs = {TSimPackConfig{1}};
    config.Packs[0].Cells = cells;
    config.Packs[0].Temperatures = temps;
    config.Hold = true;
    SimBus bus(config, RSimServerOptions{});
    QString error;
    if (!bus.Open(&error)) {
        std::printf("cannot open the simulated bus: %s\n", qPrintable(error));
        return;
    }
    TDevInfo model;
    model.Init();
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("poll cycle (analog values, then alarm state) at 9600 baud, goal: ratio under 1.05\n");
    measure(16, 4, 20);
    measure(255, 48, 6);
    measureAfterTimeout(16, 4);
    return 0;
}
