// Prints what the stored-record pages cost as a download grows: appending
// records to the table alone and through the page (row selected and scrolled
// into view, as each timer tick does), formatting a whole row, and the memory
// a record takes. Run with QT_QPA_PLATFORM=offscreen.

#include "TestSession.h"
#include "pages/HistoryTable.h"
#include "pages/PackWorkDataInfo.h"
#include "widgets/FrozenColumnView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

RHistoryRecord sample(int i)
{
    RHistoryRecord r;
    r.PackNo = 1;
    r.WorkState = quint8(i % 3);
    r.Voltage = Decimal4::FromScaled(520 + i % 40, 100, 1000);
    r.Current = Decimal4::FromScaled(-1500 + i % 3000, 10, 1000);
    r.SOC = quint8(i % 100);
    r.Time = {2022, 11, quint8(1 + i % 28), quint8(i % 24), quint8(i % 60), 0};
    for (int c = 0; c < 16; ++c)
        r.CellVoltage[std::size_t(c)] = quint16(3300 + (c * 7 + i) % 50);
    for (int t = 0; t < 4; ++t)
        r.Temperature[std::size_t(t)] = Decimal4::FromInt(20 + t);
    return r;
}

void report(const char *what, qint64 ns, int count)
{
    std::printf("%-52s %10.2f us each  (%d: %.1f ms)\n", what, double(ns) / 1000.0 / count, count, double(ns) / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TTestSession test;
    constexpr int Records = 10000;
    QElapsedTimer timer;

    THistoryTableModel table(THistoryKind::Data);
    timer.start();
    for (int i = 0; i < Records; ++i)
        table.AddRecord(sample(i));
    report("table alone: AddRecord", timer.nsecsElapsed(), Records);

    volatile qsizetype sink = 0;
    timer.restart();
    for (int row = 0; row < 1000; ++row)
        for (int c = 0; c < table.columnCount(); ++c)
            sink = sink + table.data(table.index(row, c)).toString().size();
    report("format one whole row (316 cells)", timer.nsecsElapsed(), 1000);

    TFramePackWorkDataInfo page(test.Session);
    page.ResetPage();
    page.resize(1200, 640);
    page.show();
    QApplication::processEvents();
    timer.restart();
    for (int i = 0; i < Records; ++i) {
        page.AddRecordRow(sample(i));
        if (i % 100 == 99)
            QApplication::processEvents(); // a repaint now and then, as the ticks allow
    }
    report("page shown: AddRecordRow with selection and scroll", timer.nsecsElapsed(), Records);
    timer.restart();
    page.repaint();
    std::printf("%-52s %10.2f ms\n", "repaint with 10000 rows", double(timer.nsecsElapsed()) / 1e6);

    std::printf("%-52s %10zu bytes\n", "memory of one record", sizeof(RHistoryRecord));
    std::printf("%-52s %10.1f MB\n", "records of 10000 rows", double(sizeof(RHistoryRecord)) * Records / 1e6);
    return 0;
}
