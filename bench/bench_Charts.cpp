// Window-thread cost of the charts and the memory of the session trends.
//
// 1. One cell-overview update of a 255-cell pack, the summary and the bar
//    chart, including the repaint of the overview. Goal: under 2 ms.
// 2. One redraw of the trends tab (five charts and its cell overview) with
//    24 h of two packs loaded, for the whole session and for the last 5
//    minutes, including the repaint. Goal: under 5 ms.
// 3. Memory held by 24 h of trends of two packs at one sample a second, as
//    the store counts it and as the process's resident memory grows.
//    Goal: under 50 MB.
// 4. The same for a rack of 16 packs at one sample a second each, beside
//    the bound the store's limits set whatever the session's length.
//
// Runs with the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "widgets/CellBarChart.h"
#include "widgets/CellOverview.h"
#include "pages/TrendsPage.h"
#include "model/DevInfo.h"
#include "model/TextOper.h"
#include "model/TrendStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

RPackAnalog pack(quint8 number, int step, qint64 time)
{
    RPackAnalog a = TDevInfo::ClearAnalog(number);
    for (int i = 0; i < 255; ++i) {
        a.CellVoltage[size_t(i)] = quint16(3250 + (i * 37 + step) % 97);
        a.CellBalance[size_t(i)] = quint8((i + step) % 11 == 0);
    }
    for (int i = 0; i < MaxTemperatures; ++i)
        a.Temperature[size_t(i)] = Decimal4::FromInt(20 + (i + step) % 9);
    a.Voltage = Decimal4::FromScaled(8320 + step % 50, 1, 100);
    a.Current = Decimal4::FromScaled(-125 + step % 300, 1, 10);
    a.SOC = quint8(76 - (step / 3600) % 50);
    a.UpdateTime = QDateTime::fromMSecsSinceEpoch(time);
    return a;
}

template <typename Fn>
std::pair<double, double> measure(int rounds, Fn fn)
{
    std::vector<double> us;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        fn(i);
        us.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    TTextOper().SetLanguage(1);

    // 1. cell overview
    TFrameCellOverview overview;
    overview.resize(600, 200);
    overview.show();
    QApplication::processEvents();
    const RPackAlarm alarm;
    auto [median, worst] = measure(300, [&](int i) {
        overview.ShowValues(pack(1, i, 0), alarm);
        overview.repaint();
    });
    std::printf("cell overview, 255 cells, update + repaint: median %.0f us, max %.0f us (goal < 2000 us)\n", median,
                worst);

    // 3. memory of 24 h of trends, two packs, one sample a second
    const qint64 start = QDateTime(QDate(2026, 3, 5), QTime(8, 0)).toMSecsSinceEpoch();
    const long before = residentKb();
    TFrameTrends trends(home.filePath(QStringLiteral("Data")));
    trends.resize(1200, 640);
    QElapsedTimer filling;
    filling.start();
    for (int s = 0; s < 24 * 3600; ++s)
        for (quint8 p = 1; p <= 2; ++p)
            trends.AddAnalog(pack(p, s, start + qint64(s) * 1000));
    const long after = residentKb();
    std::printf("24 h of trends, two packs at 1/s: store %.1f MB, resident growth %.1f MB (goal < 50 MB); "
                "filled in %.1f s\n",
                double(trends.LiveStore().MemoryBytes()) / 1048576.0, double(after - before) / 1024.0,
                double(filling.elapsed()) / 1000.0);

    // 4. memory of 24 h of trends of a rack of 16 packs, one sample a second each
    {
        const long rackBefore = residentKb();
        TTrendStore rack;
        filling.start();
        for (int s = 0; s < 24 * 3600; ++s)
            for (quint8 p = 1; p <= 16; ++p)
                rack.Add(pack(p, s, start + qint64(s) * 1000));
        const long rackAfter = residentKb();
        const TTrendStore::RLimits limits;
        const double bound = 16.0
            * (double(limits.MaxRecentSamples) * sizeof(RTrendSample)
               + double(limits.MaxBuckets) * sizeof(RTrendBucket))
            / 1048576.0;
        std::printf("24 h of trends, 16 packs at 1/s each: store %.1f MB, resident growth %.1f MB "
                    "(bound for any session: %.1f MB); filled in %.1f s\n",
                    double(rack.MemoryBytes()) / 1048576.0, double(rackAfter - rackBefore) / 1024.0, bound,
                    double(filling.elapsed()) / 1000.0);
    }

    // 2. trends redraw with 24 h loaded
    trends.SetPackCount(2);
    trends.show();
    QApplication::processEvents();
    for (const auto window : {TFrameTrends::WindowSession, TFrameTrends::Window5Min}) {
        trends.SetWindow(window);
        std::tie(median, worst) = measure(50, [&](int) {
            trends.Refresh();
            trends.repaint();
        });
        std::printf("trends tab, 24 h loaded, %s window, redraw + repaint: median %.0f us, max %.0f us "
                    "(goal < 5000 us)\n",
                    window == TFrameTrends::WindowSession ? "session" : "5 min", median, worst);
    }
    // The part the poll cycle pays for while the tab is hidden: storing one record.
    trends.hide();
    int s = 24 * 3600;
    std::tie(median, worst) = measure(2000, [&](int i) {
        const int second = s++;
        trends.AddAnalog(pack(1 + i % 2, second, start + qint64(second) * 1000));
    });
    std::printf("storing one record (tab hidden): median %.1f us, max %.0f us\n", median, worst);
    return 0;
}
