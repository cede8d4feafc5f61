// Prints what the real-time log costs: the time to append one record of a
// 256-cell pack to a shown log page (with and without the repaint that
// follows), the time to write a full log of 5000 records to its file, and
// the memory two full logs add to the process (goal: under 20 MB), and the
// memory of the sixteen full logs of a rack (goal: under 150 MB).

#include "AnalogSample.h"
#include "pages/RealTimeData.h"
#include "model/TextOper.h"
#include "TestSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Resident memory of the process in kB (VmRSS of /proc/self/status).
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Appends a full log's records to page; returns microseconds per append.
double fill(TFrameRealTimeData &page, quint8 pack, bool repaint)
{
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < LogRowLimit; ++step) {
        page.AppendRecord(AnalogSample::Pack(pack, MaxCells, MaxTemperatures, step));
        if (repaint)
            QApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1000.0 / LogRowLimit;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestSession test;
    const TSession &session = test.Session;

    auto first = std::make_unique<TFrameRealTimeData>(session, 1);
    auto second = std::make_unique<TFrameRealTimeData>(session, 2);
    for (TFrameRealTimeData *page : {first.get(), second.get()}) {
        page->resize(1180, 560);
        page->show();
    }
    QApplication::processEvents();

    const long before = residentKb();
    const double appendRepaint = fill(*first, 1, true);
    const double appendOnly = fill(*second, 2, false);
    QApplication::processEvents();
    const long after = residentKb();

    std::printf("sizeof(RPackAnalog)                       %10zu bytes\n", sizeof(RPackAnalog));
    std::printf("append, shown page with repaint           %10.1f us\n", appendRepaint);
    std::printf("append, without repaint                   %10.1f us\n", appendOnly);
    std::printf("two full logs (2 x %d records) add       %10.1f MB\n", LogRowLimit, (after - before) / 1024.0);

    // The rest of a rack's logs, one per pack 3..16, filled without repaint.
    std::vector<std::unique_ptr<TFrameRealTimeData>> rack;
    for (int pack = 3; pack <= MaxPacks; ++pack) {
        rack.push_back(std::make_unique<TFrameRealTimeData>(session, quint8(pack)));
        rack.back()->resize(1180, 560);
        fill(*rack.back(), quint8(pack), false);
    }
    QApplication::processEvents();
    const long rackAfter = residentKb();
    std::printf("%d full logs (%d x %d records) add     %10.1f MB (process %.1f MB)\n", MaxPacks, MaxPacks, LogRowLimit,
                (rackAfter - before) / 1024.0, rackAfter / 1024.0);
    rack.clear();

    QElapsedTimer timer;
    timer.start();
    const bool saved = first->SaveLog();
    const double saveMs = double(timer.nsecsElapsed()) / 1e6;
    const QStringList files = QDir(session.DataPath).entryList({QStringLiteral("*.csv")}, QDir::Files);
    const qint64 size = files.isEmpty() ? 0 : QFileInfo(QDir(session.DataPath).filePath(files.first())).size();
    std::printf("save of a full log                        %10.1f ms (%s, %.1f MB file)\n", saveMs,
                saved ? "written" : "FAILED", double(size) / 1e6);

    first.reset();
    second.reset();
    return saved ? 0 : 1;
}
