// The trends' time window without widgets: following the newest sample,
// zooming about a time between the smallest and largest spans, panning, and
// how zoom and pan keep the view on the data.

#include "model/TrendWindow.h"

#include <QtTest>

#include <limits>

namespace {

constexpr qint64 S = 1000;            // a second in ms
constexpr qint64 M = 60 * S;          // a minute
constexpr qint64 T0 = 1772697600000;  // the first sample of most cases
constexpr qint64 Now = T0 + 3600 * S; // the clock, used without data

// A window that shows [from, to] of data [first, last] with `span` chosen, not following.
RTrendWindow windowAt(qint64 from, qint64 to, qint64 first, qint64 last, qint64 span = 5 * M)
{
    RTrendWindow w;
    w.SetSpan(0);
    w.SetData(from, to);
    w.ShowDataEnd(); // [from, to], not following
    w.SetSpan(span);
    w.SetData(first, last);
    return w;
}

// Offsets from T0 read better in the tables than epoch times.
using Range = std::pair<qint64, qint64>;
Range rel(const RTrendWindow &w) { return {w.From() - T0, w.To() - T0}; }

} // namespace

class tst_TrendWindow : public QObject
{
    Q_OBJECT

private slots:
    void follow_data();
    void follow();
    void showDataEnd_data();
    void showDataEnd();
    void zoom_data();
    void zoom();
    void pan_data();
    void pan();
    void followsAgainOnlyWhenAsked();
};

void tst_TrendWindow::follow_data()
{
    QTest::addColumn<qint64>("span");
    QTest::addColumn<qint64>("first"); // offsets from T0; -1: no data
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::newRow("5 min of 10") << 5 * M << 0LL << 10 * M << 5 * M << 10 * M;
    QTest::newRow("5 min of 1, reaching before") << 5 * M << 0LL << 1 * M << -4 * M << 1 * M;
    QTest::newRow("whole data") << 0LL << 0LL << 10 * M << 0LL << 10 * M;
    QTest::newRow("whole data, shorter than the smallest span") << 0LL << 0LL << 3 * S << -7 * S << 3 * S;
    QTest::newRow("one sample, whole data") << 0LL << 0LL << 0LL << -10 * S << 0LL;
    QTest::newRow("no data: ends now") << 5 * M << -1LL << -1LL << 55 * M << 60 * M;
    QTest::newRow("no data, whole: the smallest span") << 0LL << -1LL << -1LL << 60 * M - 10 * S << 60 * M;
}

void tst_TrendWindow::follow()
{
    QFETCH(qint64, span);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    RTrendWindow w;
    QVERIFY(w.Following());
    w.SetSpan(span);
    w.SetData(first < 0 ? 0 : T0 + first, last < 0 ? 0 : T0 + last);
    w.Update(Now);
    QCOMPARE(rel(w), Range(from, to));
    QVERIFY(w.Following());
}

void tst_TrendWindow::showDataEnd_data()
{
    QTest::addColumn<qint64>("span");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("from");
    QTest::newRow("5 min of 29 s: from the first") << 5 * M << 29 * S << 0LL;
    QTest::newRow("5 min of 1 h: the last 5") << 5 * M << 60 * M << 55 * M;
    QTest::newRow("whole") << 0LL << 60 * M << 0LL;
}

// A log's data does not grow: its end is shown once, without following.
void tst_TrendWindow::showDataEnd()
{
    QFETCH(qint64, span);
    QFETCH(qint64, last);
    QFETCH(qint64, from);
    RTrendWindow w;
    w.SetSpan(span);
    w.SetData(T0, T0 + last);
    w.ShowDataEnd();
    QCOMPARE(rel(w), Range(from, last));
    QVERIFY(!w.Following());
    w.Update(Now); // not following: stays
    QCOMPARE(rel(w), Range(from, last));
}

void tst_TrendWindow::zoom_data()
{
    QTest::addColumn<qint64>("from"); // the window before, offsets from T0
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("first"); // the data; -1: none
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("span"); // chosen
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("around");
    QTest::addColumn<qint64>("newFrom");
    QTest::addColumn<qint64>("newTo");
    // In and out about a time, which keeps its place in the window.
    QTest::newRow("in about the middle") << 0LL << 10 * M << 0LL << 10 * M << 0LL << 0.5 << 5 * M << 150 * S << 450 * S;
    QTest::newRow("in about the left end") << 0LL << 10 * M << 0LL << 10 * M << 0LL << 0.5 << 0LL << 0LL << 5 * M;
    QTest::newRow("in about the right end")
        << 0LL << 10 * M << 0LL << 10 * M << 0LL << 0.5 << 10 * M << 5 * M << 10 * M;
    QTest::newRow("about a time outside: its nearest end")
        << 0LL << 10 * M << 0LL << 10 * M << 0LL << 0.5 << 20 * M << 5 * M << 10 * M;
    QTest::newRow("out about a quarter") << 4 * M << 6 * M << 0LL << 10 * M << 0LL << 2.0 << 4 * M + 30 * S
                                         << 3 * M + 30 * S << 7 * M + 30 * S;
    // The smallest span.
    QTest::newRow("in: never below 10 s")
        << 0LL << 10 * M << 0LL << 10 * M << 0LL << 0.001 << 5 * M << 5 * M - 5 * S << 5 * M + 5 * S;
    QTest::newRow("in at 10 s: stays") << 0LL << 10 * S << 0LL << 10 * M << 0LL << 0.5 << 5 * S << 0LL << 10 * S;
    // The largest span: the data's length or the chosen span, the longer.
    QTest::newRow("out: at most the data") << 2 * M << 8 * M << 0LL << 10 * M << 5 * M << 4.0 << 5 * M << 0LL << 10 * M;
    QTest::newRow("out: at most the chosen span")
        << -2 * M << 1 * M << 0LL << 1 * M << 5 * M << 4.0 << 1 * M << -4 * M << 1 * M;
    QTest::newRow("out without data: the chosen span")
        << 57 * M << 60 * M << -1LL << -1LL << 5 * M << 4.0 << 60 * M << 55 * M << 60 * M;
    QTest::newRow("out: a longer window is not shortened")
        << 0LL << 60 * M << 0LL << 10 * M << 5 * M << 1.25 << 0LL << 0LL << 60 * M;
    QTest::newRow("out a huge factor: no overflow")
        << 0LL << 10 * M << 0LL << 10 * M << 0LL << 1e300 << 5 * M << 0LL << 10 * M;
    // Zoomed off the data, the window comes back onto it.
    QTest::newRow("in off a short data's start")
        << -3 * M << 2 * M << 0LL << 2 * M << 5 * M << 0.5 << -3 * M << -30 * S << 2 * M;
    // Nothing to do.
    QTest::newRow("factor 0") << 0LL << 10 * M << 0LL << 10 * M << 0LL << 0.0 << 5 * M << 0LL << 10 * M;
    QTest::newRow("negative factor") << 0LL << 10 * M << 0LL << 10 * M << 0LL << -2.0 << 5 * M << 0LL << 10 * M;
    QTest::newRow("NaN factor") << 0LL << 10 * M << 0LL << 10 * M << 0LL << std::numeric_limits<double>::quiet_NaN()
                                << 5 * M << 0LL << 10 * M;
    QTest::newRow("empty window") << 5 * M << 5 * M << 0LL << 10 * M << 0LL << 0.5 << 5 * M << 5 * M << 5 * M;
}

void tst_TrendWindow::zoom()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(qint64, span);
    QFETCH(double, factor);
    QFETCH(qint64, around);
    QFETCH(qint64, newFrom);
    QFETCH(qint64, newTo);
    RTrendWindow w = windowAt(T0 + from, T0 + to, first < 0 ? 0 : T0 + first, last < 0 ? 0 : T0 + last, span);
    w.Zoom(factor, T0 + around);
    QCOMPARE(rel(w), Range(newFrom, newTo));
    QVERIFY(w.Length() >= qMin(to - from, RTrendWindow::MinimumSpanMs));
}

void tst_TrendWindow::pan_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("first"); // -1: no data
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("by");
    QTest::addColumn<qint64>("newFrom");
    QTest::newRow("back, inside the data") << 5 * M << 10 * M << 0LL << 10 * M << -100 * S << 5 * M - 100 * S;
    QTest::newRow("back past the first sample: stops there") << 5 * M << 10 * M << 0LL << 10 * M << -20 * M << 0LL;
    QTest::newRow("on past the newest: stops there") << 3 * M << 8 * M << 0LL << 10 * M << 10 * M << 5 * M;
    QTest::newRow("at the newest, on: stays") << 5 * M << 10 * M << 0LL << 10 * M << 30 * S << 5 * M;
    // A window longer than the data keeps all of it in sight.
    QTest::newRow("longer window, back") << -3 * M << 2 * M << 0LL << 2 * M << -100 * S << -3 * M;
    QTest::newRow("longer window, on") << -3 * M << 2 * M << 0LL << 2 * M << 100 * S << -3 * M + 100 * S;
    QTest::newRow("longer window, far on") << -3 * M << 2 * M << 0LL << 2 * M << 10 * M << 0LL;
    QTest::newRow("no data: free") << 5 * M << 10 * M << -1LL << -1LL << 30 * M << 35 * M;
    QTest::newRow("overflowing: stays") << 5 * M << 10 * M << -1LL << -1LL << std::numeric_limits<qint64>::max()
                                        << 5 * M;
}

void tst_TrendWindow::pan()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(qint64, by);
    QFETCH(qint64, newFrom);
    RTrendWindow w = windowAt(T0 + from, T0 + to, first < 0 ? 0 : T0 + first, last < 0 ? 0 : T0 + last);
    w.Pan(by);
    QCOMPARE(rel(w), Range(newFrom, newFrom + (to - from))); // the length stays
    QVERIFY(!w.Following());
}

// Zoom and pan stop following: newer samples leave the view where the user
// put it until following is asked for again (a chosen window, resume).
void tst_TrendWindow::followsAgainOnlyWhenAsked()
{
    RTrendWindow w;
    w.SetSpan(5 * M);
    w.SetData(T0, T0 + 10 * M);
    w.Update(Now);
    w.Zoom(0.5, T0 + 8 * M);
    const RTrendWindow zoomed = w;
    QVERIFY(!w.Following());
    w.SetData(T0, T0 + 20 * M);
    w.Update(Now);
    QCOMPARE(rel(w), rel(zoomed));
    w.Pan(-S);
    QCOMPARE(w.From(), zoomed.From() - S);
    w.SetFollowing(true);
    w.Update(Now);
    QCOMPARE(rel(w), Range(15 * M, 20 * M));
}

QTEST_APPLESS_MAIN(tst_TrendWindow)
#include "tst_TrendWindow.moc"
