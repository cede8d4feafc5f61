// How long the window thread stalls while the on-demand pages talk to a
// slow controller: the simulator paced at 9600 baud, answering each request
// only after a pause of its own. Measured: a download of 255-cell records on
// the stored data record page (each record takes about two seconds on the
// wire), then a parameter read and a parameter write (with its read-back) on
// the parameter page. A timer on the window thread fires every 10 ms and
// notes how late it comes; the longest lateness is the longest stall a user
// would feel (a frozen window, a Stop button that does not answer). Goal:
// under 50 ms. Asserts nothing.
// The record download talks to a controller that answers at once (the wire
// time is what makes it slow), the parameter commands to one that pauses
// before each answer as well (300 ms unless told).
//
//   bench_WindowStall [records] [controller pause in ms]

#include "../tests/pages/PageTestSupport.h"
#include "SimBus.h"
#include "pages/PackParameter.h"
#include "pages/PackWorkDataInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// A timer on the window thread that notes how late it fires.
class StallWatch
{
public:
    static constexpr int TickMs = 10;

    StallWatch()
    {
        Watch.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Watch, &QTimer::timeout, [this] {
            const qint64 now = Clock.elapsed();
            const qint64 late = now - Last - TickMs;
            Longest = std::max(Longest, late);
            if (late > 20)
                ++Over20;
            Last = now;
        });
    }

    // Runs the event loop, watching, until `ended` holds (or 300 s pass);
    // returns the seconds it took.
    double Run(const std::function<bool()> &ended)
    {
        Longest = 0;
        Over20 = 0;
        Last = 0;
        Clock.start();
        Watch.start(TickMs);
        QElapsedTimer total;
        total.start();
        while (!ended() && total.elapsed() < 300000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        Watch.stop();
        return double(total.elapsed()) / 1000.0;
    }

    void Print(const char *what, double seconds) const
    {
        std::printf("%-44s %6.1f s   longest stall %4lld ms   stalls over 20 ms: %d\n", what, seconds,
                    static_cast<long long>(Longest), Over20);
    }

    qint64 Longest = 0;
    int Over20 = 0;

private:
    QTimer Watch;
    QElapsedTimer Clock;
    qint64 Last = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int pauseMs = argc > 2 ? std::max(0, atoi(argv[2])) : 300;

    PageSession test;
    MessageLog messages; // answers every question with OK
    TSimConfig config;
    config.Packs = {TSimPackConfig{1}};
    config.Packs[0].Cells = 255;
    config.Packs[0].Temperatures = 48;
    config.Hold = true;
    // The records come from a controller that answers at once; the
    // parameters from one that pauses before each answer.
    RSimServerOptions paced; // 9600 baud
    auto bus = std::make_unique<SimBus>(config, paced);
    QString error;
    if (!bus->Open(&error)) {
        std::printf("cannot open the simulated bus: %s\n", qPrintable(error));
        return 1;
    }
    TSession &session = test.Session;
    session.Port = bus->PortNumber();
    bus->Engine().Prefill(1, records, 0);
    std::printf("controller at 9600 baud; 255 cells, 48 sensors; %d ms before each parameter answer\n", pauseMs);

    StallWatch watch;
    // The same timer with nothing to do first: what the machine's load alone costs.
    QElapsedTimer idle;
    idle.start();
    const double idleSeconds = watch.Run([&idle] { return idle.elapsed() >= 3000; });
    watch.Print("nothing to do (machine load)", idleSeconds);

    TFramePackWorkDataInfo page(session);
    page.resize(1000, 600);
    page.show();
    session.ActivePage = TFramePackWorkDataInfo::Tab;
    page.findChild<QPushButton *>(QStringLiteral("BtnRead"))->click();
    const double download = watch.Run([&page] { return !page.Reading(); });
    const QByteArray what =
        QStringLiteral("record download (%1 of %2 records)").arg(page.Table().RecordCount()).arg(records).toUtf8();
    watch.Print(what.constData(), download);
    qint64 longest = watch.Longest;

    bus.reset();
    RSimServerOptions slow = paced;
    slow.TurnaroundMs = pauseMs;
    bus = std::make_unique<SimBus>(config, slow);
    if (!bus->Open(&error)) {
        std::printf("cannot open the simulated bus: %s\n", qPrintable(error));
        return 1;
    }
    session.Port = bus->PortNumber();

    TFramePackParameter parameters(session);
    parameters.resize(1200, 650);
    parameters.ResetPage();
    parameters.ShowParameters(session.DevInfo->GetParameters(1));
    parameters.ApplyTexts();
    parameters.show();
    session.ActivePage = TFramePackParameter::Tab;
    messages.Clear();
    parameters.findChild<QPushButton *>(QStringLiteral("BtnReadParameter"))->click();
    const double read = watch.Run([&parameters] { return !parameters.CommandRunning(); });
    watch.Print("parameter read", read);
    std::printf("  result: %s\n", qPrintable(messages.Last()));
    longest = std::max(longest, watch.Longest);

    messages.Clear();
    parameters.findChild<QPushButton *>(QStringLiteral("BtnWriteParameter"))->click();
    const double write = watch.Run([&parameters] { return !parameters.CommandRunning(); });
    watch.Print("parameter write and read-back", write);
    std::printf("  result: %s\n", qPrintable(messages.Last()));
    longest = std::max(longest, watch.Longest);

    std::printf("longest stall of the window thread: %lld ms (goal: under 50 ms)\n", static_cast<long long>(longest));
    return 0;
}
