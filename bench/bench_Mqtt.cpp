// The mqtt mode's costs, against a mosquitto broker started here and the
// simulator program unpaced (--fast) with one 255-cell, 48-sensor pack:
//  1. the whole gateway (velmora-cli mqtt in this process): samples
//     published per second and CPU time of this process per sample;
//  2. publishing alone (no serial polling): the same two figures;
//  3. the queue that holds samples while the broker is away: memory per
//     queued 255-cell sample.
// Prints its figures; asserts nothing.

#include "AnalogSample.h"
#include "MosquittoBroker.h"
#include "SimLauncher.h"
#include "cli/CliMqtt.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/MqttMessages.h"
#include "cli/MqttPublisher.h"
#include "model/TextOper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

RLivePoll fullPack(int step)
{
    RLivePoll p;
    p.Address = 1;
    p.Analog = AnalogSample::Pack(1, 255, 48, step);
    p.Analog.PackNo = 1;
    p.Alarm.PackNo = 1;
    return p;
}

void gateway(const MosquittoBroker &broker, int sweeps)
{
    SimLauncher sim;
    // If the simulator does not start, its error output is printed and only this figure is
    // skipped; the later measurements still run.
    if (!sim.Start({"--fast", "--hold", "--packs", "1", "--cells", "255", "--temps", "48"})) {
        std::printf("cannot start the simulator: %s\n", qPrintable(sim.ErrorOutput()));
        return;
    }
    // The samples-per-second figure divides by sweeps, so it relies on --count ending the run
    // after that many samples; --interval 0 leaves no pause between them.
    const RCliParse parsed =
        CliOptions::Parse({"velmora-cli", "--port", sim.DevicePath(), "mqtt", "--broker", broker.HostPort(), "--name",
                           "bench", "--count", QString::number(sweeps), "--interval", "0"});
    if (parsed.Result != RCliParse::Run) {
        std::printf("bad options: %s\n", qPrintable(parsed.Error));
        return;
    }
    const TCliOutput out(false);
    TCliSession session(parsed.Options);
    if (!session.Open(out))
        return;
    QElapsedTimer wall;
    wall.start();
    // Wall and CPU time cover CliMqtt::Run alone, not the simulator's start or the port's opening.
    const double cpu0 = cpuSeconds();
    const int rc = CliMqtt::Run(session, out);
    const double cpu = cpuSeconds() - cpu0;
    const double s = double(wall.nsecsElapsed()) / 1e9;
    // For example, 300 samples in 2.0 s print 150.0 samples/s, and 0.6 s of CPU prints 2.000 ms
    // per sample.
    std::printf("gateway, 255 cells, unpaced simulator: %d samples in %.2f s = %.1f samples/s; "
                "CPU %.3f ms per sample (exit %d)\n",
                sweeps, s, sweeps / s, 1000.0 * cpu / sweeps, rc);
    sim.Stop();
}

void publishingAlone(const MosquittoBroker &broker, int count)
{
    RMqttSettings settings;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = broker.Port();
    settings.ClientId = QStringLiteral("bench-publisher");
    // Every sample is enqueued before the flush, so the queue limit is made large enough to hold
    // the whole run at once.
    settings.QueueLimit = std::size_t(count);
    TMqttPublisher pub(settings, [](const QString &line) { std::printf("%s\n", qPrintable(line)); });
    if (const QString error = pub.Start(60000); !error.isEmpty()) {
        std::printf("%s\n", qPrintable(error));
        return;
    }
    const RMqttNames names{QStringLiteral("velmora"), QStringLiteral("bench")};
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    for (int i = 1; i <= count; ++i)
        pub.Enqueue(MqttMessages::State(names, fullPack(i), quint64(i)));
    // The wall time spans building each JSON message, enqueuing it and waiting here for delivery;
    // the rate divides by count, while the printed total is what the publisher counted as
    // delivered.
    pub.Flush(600000);
    const double cpu = cpuSeconds() - cpu0;
    const double s = double(wall.nsecsElapsed()) / 1e9;
    std::printf("publishing alone, 255-cell samples, QoS 1 one at a time: %llu delivered in %.2f s = %.0f samples/s; "
                "CPU %.3f ms per sample (building the JSON included)\n",
                static_cast<unsigned long long>(pub.Counts().Delivered), s, count / s, 1000.0 * cpu / count);
    pub.Stop("velmora/bench/status", "offline", 10000);
}

void queueMemory(int count)
{
    const RMqttNames names{QStringLiteral("velmora"), QStringLiteral("bench")};
    // The messages are built before the first reading, so their own memory is not part of the
    // measured growth.
    std::vector<RMqttMessage> samples;
    samples.reserve(size_t(count));
    for (int i = 1; i <= count; ++i)
        samples.push_back(MqttMessages::State(names, fullPack(i), quint64(i)));
    // uordblks is the heap space malloc has handed out and not yet freed; the difference from here
    // to the reading inside the block is what the queue and its copies hold.
    const size_t before = mallinfo2().uordblks;
    {
        TMqttOutbox box{size_t(count)};
        for (int i = 0; i < count; ++i) {
            // The queue's own copy, as Enqueue makes it from a fresh sample.
            RMqttMessage copy{QByteArray(samples[size_t(i)].Topic.constData(), samples[size_t(i)].Topic.size()),
                              QByteArray(samples[size_t(i)].Payload.constData(), samples[size_t(i)].Payload.size())};
            box.Push(std::move(copy));
        }
        // Read while the queue still exists, before it is freed at the end of the block.
        const size_t after = mallinfo2().uordblks;
        std::printf("queue: %d samples of 255 cells hold %.1f MB = %.0f bytes per sample "
                    "(payload %.0f bytes of JSON each)\n",
                    count, double(after - before) / 1e6, double(after - before) / count,
                    double(box.TextBytes()) / count);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTextOper().SetLanguage(1);
    MosquittoBroker broker;
    if (!broker.Start()) {
        std::printf("cannot start mosquitto (%s)\n", qPrintable(MosquittoBroker::ProgramPath()));
        return 1;
    }
    QTemporaryDir config;
    // Any configuration the gateway reads or writes in the standard location goes to an empty
    // temporary directory instead of the user's own.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    gateway(broker, 300);
    publishingAlone(broker, 5000);
    queueMemory(5000);
    return 0;
}
