// The serial layer's receive handling on its own: what it keeps of the
// characters that arrive during one exchange (echo dropped wherever it stands
// before the reply, reply complete only with a whole frame), and the
// quiet-line guard after a time-out.

#include "platform/SerialReceive.h"

#include <QtTest>

namespace {

const QByteArray Request("~21014642E00201FD34\r");
const QByteArray Reply("~210146000000FDB0\r");   // no INFO: the shortest frame
const QByteArray Later("~21014600E00201FD21\r"); // one INFO byte: another answer
constexpr double CharUs = 1000;                  // a slow line: one character a millisecond

} // namespace

class tst_SerialReceive : public QObject
{
    Q_OBJECT

private slots:
    void collect_data();
    void collect();
    void inputBeforeTheRequestIsDiscarded();
    void causality_data();
    void causality();
    void lastAnswerWhileOneIsOwed();
    void guard();
    void sessionStartDrains();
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

void tst_SerialReceive::causality_data()
{
    // Pieces "text@microseconds after the request went out", separated by
    // "|"; what the exchange keeps and what it throws away as an earlier
    // request's answer. The 18-character reply needs at least 17.1 ms here.
    QTest::addColumn<QByteArray>("arrivals");
    QTest::addColumn<double>("charUs");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("discarded");

    QTest::newRow("at the line's pace") << QByteArray("~2101@5000|4600|0000FDB0\r@18000") << CharUs << Reply
                                        << QByteArray();
    QTest::newRow("whole too soon: began before") << Reply + "@9000" << CharUs << QByteArray() << Reply;
    QTest::newRow("early answer, then ours") << Reply + "@3000|" + Later + "@40000" << CharUs << Later << Reply;
    // 38 characters cannot come in 20 ms: the first frame began before.
    QTest::newRow("two answers in one piece") << Reply + Later + "@20000" << CharUs << Later << Reply;
    QTest::newRow("an accepted answer stays accepted")
        << Reply + "@18000|" + QByteArray(40, 'x') + "@19000" << CharUs << Reply + QByteArray(40, 'x') << QByteArray();
    QTest::newRow("a line without pace judges nothing") << Reply + "@0" << 0.0 << Reply << QByteArray();
    QTest::newRow("echo does not count as an answer")
        << Request + "@1000|" + Reply + "@20000" << CharUs << Reply << QByteArray();
}

void tst_SerialReceive::causality()
{
    QFETCH(QByteArray, arrivals);
    QFETCH(double, charUs);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, discarded);
    TReplyCollector reply;
    reply.Start(Request, false, {0, charUs, false});
    for (const QByteArray &piece : arrivals.split('|')) {
        const qsizetype at = piece.lastIndexOf('@');
        static qint64 lastUs = 0;
        if (at >= 0)
            lastUs = piece.mid(at + 1).toLongLong();
        reply.Append(at >= 0 ? piece.left(at) : piece, lastUs);
    }
    QCOMPARE(reply.Text(), kept);
    QCOMPARE(reply.Complete(), !kept.isEmpty());
    QCOMPARE(reply.Discarded(), discarded);
}

void tst_SerialReceive::lastAnswerWhileOneIsOwed()
{
    // After a time-out the late answer comes first and this request's answer
    // behind it: the exchange waits for a quiet line and takes the last.
    TReplyCollector reply;
    reply.Start(Request, false, {1'000'000, CharUs, true});
    reply.Append(Reply, 1'400'000);
    QVERIFY(reply.Complete());
    QVERIFY(!reply.Finished(1'400'000));
    QCOMPARE(reply.TrailLeftUs(1'450'000), qint64(TReplyCollector::TrailQuietMs * 1000 - 50'000));
    reply.Append(Later, 1'450'000);
    QCOMPARE(reply.Text(), Later);
    QCOMPARE(reply.Discarded(), Reply);
    QCOMPARE(reply.DiscardedFrames(), 1);
    QVERIFY(!reply.Finished(1'450'000 + TReplyCollector::TrailQuietMs * 1000 - 1));
    QVERIFY(reply.Finished(1'450'000 + TReplyCollector::TrailQuietMs * 1000));

    // Without an answer owed the first frame ends the exchange at once.
    TReplyCollector healthy;
    healthy.Start(Request, false, {1'000'000, CharUs, false});
    QCOMPARE(healthy.TrailLeftUs(1'000'000), qint64(-1));
    healthy.Append(Reply, 1'400'000);
    QVERIFY(healthy.Finished(1'400'000));
}

void tst_SerialReceive::sessionStartDrains()
{
    TLineGuard guard;
    guard.SessionStarted(5'000);
    QVERIFY(guard.Needed());
    QVERIFY(guard.AnswerOwed());
    QCOMPARE(guard.WaitLeft(5'000, 5'000), qint64(TLineGuard::DrainQuietMs));
    guard.Activity(5'200); // an earlier process's answer arrives and is thrown away
    QCOMPARE(guard.WaitLeft(5'300, 5'000), qint64(TLineGuard::DrainQuietMs - 100));
    QCOMPARE(guard.WaitLeft(5'200 + TLineGuard::DrainQuietMs, 5'000), 0);
    guard.Done();
    QVERIFY(!guard.Needed());
    QVERIFY(guard.AnswerOwed()); // until an exchange gets its reply
    guard.Answered();
    QVERIFY(!guard.AnswerOwed());
    // A time-out's longer quiet wins over a session start that follows it.
    guard.TimedOut(9'000);
    guard.SessionStarted(9'000);
    QCOMPARE(guard.WaitLeft(9'000, 9'000), qint64(TLineGuard::QuietMs));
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
