// The serial layer's receive handling on its own: what it keeps of the
// characters that arrive during one exchange (echo dropped wherever it stands
// before the reply, reply complete only with a whole frame), and the
// quiet-line guard after a time-out.

#include "platform/SerialReceive.h"

#include <QtTest>

namespace {

const QByteArray Request("~21014642E00201FD34\r");
const QByteArray Reply("~210146000000FDB0\r"); // no INFO: the shortest frame

} // namespace

class tst_SerialReceive : public QObject
{
    Q_OBJECT

private slots:
    void collect_data();
    void collect();
    void inputBeforeTheRequestIsDiscarded();
    void guard();
};

void tst_SerialReceive::collect_data()
{
    // What arrives, in pieces (separated by "|"), and what is kept.
    QTest::addColumn<QByteArray>("arrivals");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("reply") << Reply << true << Reply;
    QTest::newRow("reply in pieces") << QByteArray("~2101|4600|0000FDB0\r") << true << Reply;
    QTest::newRow("echo, then reply") << Request + Reply << true << Reply;
    QTest::newRow("echo in pieces") << QByteArray("~2101464|2E00201FD34\r|") + Reply << true << Reply;
    QTest::newRow("noise, echo, reply") << "x!" + Request + Reply << true << "x!" + Reply;
    QTest::newRow("noise split from the echo") << "\xFF|" + Request + "|" + Reply << true << "\xFF" + Reply;
    QTest::newRow("echo alone") << Request << false << QByteArray();
    QTest::newRow("noise and part of the echo") << "x!" + Request.left(12) << false << "x!" + Request.left(12);
    QTest::newRow("short frame") << QByteArray("~2101\r") << false << QByteArray("~2101\r");
    // A copy of the request after the reply began is part of what came, not an echo.
    QTest::newRow("request text after the reply's start") << Reply.left(5) + Request << true << Reply.left(5) + Request;
    QTest::newRow("only one echo dropped") << Request + Request + Reply << true << Request + Reply;
}

void tst_SerialReceive::collect()
{
    QFETCH(QByteArray, arrivals);
    QFETCH(bool, complete);
    QFETCH(QByteArray, kept);
    TReplyCollector reply;
    reply.Start(Request);
    for (const QByteArray &piece : arrivals.split('|'))
        reply.Append(piece);
    QCOMPARE(reply.Complete(), complete);
    QCOMPARE(reply.Text(), kept);
}

void tst_SerialReceive::inputBeforeTheRequestIsDiscarded()
{
    TReplyCollector reply;
    reply.Append(Reply); // a late answer of the exchange before
    reply.Start(Request);
    QVERIFY(!reply.Complete());
    QVERIFY(reply.Text().isEmpty());
    reply.Append(QByteArray(TReplyCollector::HeldLimit + 100, 'x'));
    QCOMPARE(reply.Text().size(), TReplyCollector::HeldLimit);
}

void tst_SerialReceive::guard()
{
    TLineGuard guard;
    QVERIFY(!guard.Needed());
    QCOMPARE(guard.WaitLeft(1000, 1000), 0); // a healthy exchange never waits

    guard.TimedOut(10'000);
    QVERIFY(guard.Needed());
    // Quiet counted from the time-out: 1.5 s after it nothing is left to wait.
    QCOMPARE(guard.WaitLeft(10'200, 10'200), qint64(TLineGuard::QuietMs - 200));
    QCOMPARE(guard.WaitLeft(10'000 + TLineGuard::QuietMs, 10'200), 0);
    // Characters arriving start the quiet time again...
    guard.Activity(11'000);
    QCOMPARE(guard.WaitLeft(11'100, 10'200), qint64(TLineGuard::QuietMs - 100));
    // ...but never beyond the bound counted from the guard's start.
    guard.Activity(10'200 + TLineGuard::LimitMs - 10);
    QCOMPARE(guard.WaitLeft(10'200 + TLineGuard::LimitMs - 10, 10'200), 10);
    QCOMPARE(guard.WaitLeft(10'200 + TLineGuard::LimitMs, 10'200), 0);
    guard.Done();
    QVERIFY(!guard.Needed());
}

QTEST_GUILESS_MAIN(tst_SerialReceive)
#include "tst_SerialReceive.moc"
