// How long the window thread stalls while the stored data record page
// downloads 255-cell records from the simulator paced at 9600 baud (each
// record takes about two seconds on the wire). A timer on the window thread
// fires every 10 ms and notes how late it comes; the longest lateness is the
// longest stall a user would feel (a frozen window, a Stop button that does
// not answer). Goal: under 50 ms. Asserts nothing.

#include "../tests/pages/PageTestSupport.h"
#include "SimBus.h"
#include "pages/PackWorkDataInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    PageGlobals globals;
    MessageLog messages;
    TSimConfig config;
    config.Packs = {TSimPackConfig{1}};
    config.Packs[0].Cells = 255;
    config.Packs[0].Temperatures = 48;
    config.Hold = true;
    RSimServerOptions paced; // 9600 baud
    SimBus bus(config, paced);
    QString error;
    if (!bus.Open(&error)) {
        std::printf("cannot open the simulated bus: %s\n", qPrintable(error));
        return 1;
    }
    bus.Engine().Prefill(1, records, 0);

    TFramePackWorkDataInfo page;
    page.resize(1000, 600);
    page.show();
    ActivePage = TFramePackWorkDataInfo::Tab;

    constexpr int TickMs = 10;
    qint64 longest = 0;
    qint64 last = 0;
    QElapsedTimer clock;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    std::vector<std::pair<qint64, qint64>> stalls; // (when, how long) of stalls over 20 ms
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 late = now - last - TickMs;
        longest = std::max(longest, late);
        if (late > 20)
            stalls.emplace_back(now, late);
        last = now;
    });

    // The same timer with nothing to do first: what the machine's load alone costs.
    clock.start();
    last = 0;
    watch.start(TickMs);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    watch.stop();
    const qint64 idleLongest = longest;
    longest = 0;
    stalls.clear();

    QElapsedTimer total;
    total.start();
    page.findChild<QPushButton *>(QStringLiteral("BtnRead"))->click();
    clock.start();
    last = 0;
    watch.start(TickMs);
    while (page.Reading() || page.Table().RecordCount() < records) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!page.Reading() && page.Table().RecordCount() < records)
            break;
        if (total.elapsed() > 300000)
            break;
    }
    watch.stop();
    const double seconds = double(total.elapsed()) / 1000.0;
    std::printf("records read: %d of %d (255 cells, 48 sensors, 9600 baud) in %.1f s, %.2f s a record\n",
                page.Table().RecordCount(), records, seconds, seconds / std::max(1, page.Table().RecordCount()));
    std::printf("longest stall of the window thread: %lld ms (goal: under 50 ms)\n", static_cast<long long>(longest));
    std::printf("stalls over 20 ms during the download: %zu; longest with nothing to do (machine load): %lld ms\n",
                stalls.size(), static_cast<long long>(idleLongest));
    return 0;
}
