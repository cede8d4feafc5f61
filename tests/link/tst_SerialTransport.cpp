// Real exchanges through the serial layer over a pseudo-terminal, with a
// small responder playing the controller.

#include "FrameText.h"
#include "PtyResponder.h"
#include "link/DevOper.h"
#include "core/UPSDef.h"
#include "platform/SerialPorts.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The reply every answering responder sends: a response frame built by FrameText around four
// payload bytes. Tests compare the received text with it byte for byte.
const QByteArray kAnswer = FrameText::response(1, 0, QByteArray("\x01\x02\x03\x04", 4));

PtyResponder::Handler answerWith(const QByteArray &answer)
{
    // The handler ignores the request and returns the same bytes each time. An empty answer keeps
    // the line silent, which is how the no-reply cases are made.
    return [answer](const QByteArray &) { return answer; };
}

} // namespace

// Each test gets a new responder and an opened port from init. The single TDevOper lives across
// all tests, so cleanup must close the port before the next init reuses the object.
class tst_SerialTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openAndClose();
    void replyCompleteBeforeTimeout_data();
    void replyCompleteBeforeTimeout();
    void noReplyWaitsForTheTimeout();
    void staleBytesAreDiscarded();
    void replyLongerThanTheCapacity();
    void portRemovedWhileOpen();
    void unknownPortsFailCleanly();
    void portKeepsItsNumber();

private:
    quint8 openResponderPort();
    quint8 exchange(int wait = 500);

    // initTestCase points XDG_CONFIG_HOME here, so any settings the port layer writes go into a
    // temporary folder instead of the user's own.
    QTemporaryDir config;
    std::unique_ptr<PtyResponder> responder;
    TDevOper op;
    // Zero means no port was opened; init fails the test when openResponderPort returns it.
    quint8 port = 0;
};

void tst_SerialTransport::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
}

void tst_SerialTransport::init()
{
    responder = std::make_unique<PtyResponder>();
    QVERIFY(responder->isOpen());
    port = openResponderPort();
    QVERIFY(port != 0);
}

void tst_SerialTransport::cleanup()
{
    op.CloseSerial(port);
    responder.reset();
}

// Registering the path may return a number used by an earlier test. The port is therefore closed
// first, then set up and opened. It is made the current port last so that exchange talks to it.
quint8 tst_SerialTransport::openResponderPort()
{
    const quint8 n = COM_AddDevice(responder->devicePath());
    if (n == 0)
        return 0;
    op.CloseSerial(n);
    op.InitSerial(n);
    if (!op.OpenSerial(n))
        return 0;
    op.SetPortNumber(n);
    return n;
}

// The command lock is held for the whole RunCommand call and released when the scope ends. A
// return of 0 means success in every test here.
quint8 tst_SerialTransport::exchange(int wait)
{
    const auto lock = op.LockCommand();
    return op.RunCommand(1, 0x42, {0x01}, wait);
}

void tst_SerialTransport::openAndClose()
{
    QVERIFY(op.IsSerialOpen(port));
    op.CloseSerial(port);
    QVERIFY(!op.IsSerialOpen(port));
    op.CloseSerial(port); // closing twice is harmless
    QVERIFY(op.OpenSerial(port));
    QVERIFY(op.IsSerialOpen(port));
}

// Each row sets a chunk size and whether the responder echoes the request before answering. The
// row named "whole" uses a chunk size of 0.
void tst_SerialTransport::replyCompleteBeforeTimeout_data()
{
    QTest::addColumn<int>("chunkBytes");
    QTest::addColumn<bool>("echo");
    QTest::newRow("whole") << 0 << false;
    QTest::newRow("in pieces") << 5 << false;
    QTest::newRow("echoed request first") << 0 << true;
    QTest::newRow("echo and pieces") << 3 << true;
}

void tst_SerialTransport::replyCompleteBeforeTimeout()
{
    QFETCH(int, chunkBytes);
    QFETCH(bool, echo);
    responder->setHandler(answerWith(kAnswer));
    responder->setChunks(chunkBytes, 5);
    responder->setEcho(echo);
    // A complete reply must not wait for the time-out. The time-out is long
    // (30.5 s) so that only waiting for it, never a stalled machine, can take
    // that long.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(exchange(30000), quint8(0));
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    // Only the answer lands in RxText, so in the echo rows the echoed request must not appear
    // there.
    QCOMPARE(QByteArray(op.RxText.data(), int(op.RxTextLen)), kAnswer);
    QCOMPARE(responder->lastRequest(), QByteArray("~21014642E00201FD34\r"));
}

void tst_SerialTransport::noReplyWaitsForTheTimeout()
{
    responder->setHandler(answerWith({}));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(exchange(100), quint8(0xAF));
    // A wait of 100 plus the extra half second gives about 600 ms; 550 leaves room for timer
    // granularity.
    QVERIFY(clock.elapsed() >= 550);
    QVERIFY(op.IsSerialOpen(port));
    // The link works on after a missing answer.
    responder->setHandler(answerWith(kAnswer));
    QCOMPARE(exchange(), quint8(0));
}

void tst_SerialTransport::staleBytesAreDiscarded()
{
    // These bytes reach the port's input before any request is made; the 50 ms wait lets them
    // arrive. The next exchange must return kAnswer rather than this frame.
    responder->sendRaw("~2101460000000000FD00\r"); // a late reply nobody asked for
    QTest::qWait(50);
    responder->setHandler(answerWith(kAnswer));
    QCOMPARE(exchange(), quint8(0));
    QCOMPARE(QByteArray(op.RxText.data(), int(op.RxTextLen)), kAnswer);
}

void tst_SerialTransport::replyLongerThanTheCapacity()
{
    responder->setHandler(answerWith(QByteArray(5000, 'x') + kAnswer));
    const quint8 code = exchange(300);
    // The reply is 5000 filler bytes followed by kAnswer. The length may never pass the buffer
    // size, however much arrives.
    QVERIFY(op.RxTextLen <= quint32(TDevOper::RxTextSize));
    QCOMPARE(code, quint8(0x06));
}

void tst_SerialTransport::portRemovedWhileOpen()
{
    responder->setHandler(answerWith(kAnswer));
    QCOMPARE(exchange(), quint8(0));
    responder->close();
    QCOMPARE(exchange(200), quint8(0xAF));
    // QTRY_VERIFY keeps retrying for a while, because the port may be marked closed only some time
    // after the failed exchange.
    QTRY_VERIFY(!op.IsSerialOpen(port));
    // Opening it again fails while the device is gone, and nothing hangs.
    op.CloseSerial(port);
    op.InitSerial(port);
    QVERIFY(!op.OpenSerial(port));
    // A new device on the same number works.
    responder = std::make_unique<PtyResponder>();
    responder->setHandler(answerWith(kAnswer));
    port = openResponderPort();
    QVERIFY(port != 0);
    QCOMPARE(exchange(), quint8(0));
}

void tst_SerialTransport::unknownPortsFailCleanly()
{
    QVERIFY(!op.OpenSerial(0));
    QVERIFY(!op.OpenSerial(17));
    QVERIFY(!op.IsSerialOpen(0));
    char rx[16];
    QCOMPARE(COM_ReadWriteSerial(16, "~\r", 2, rx, 16, 10), -1);
    // The current number is restored so that later exchanges in this test run go back to the
    // responder.
    const quint8 saved = op.PortNumber();
    op.SetPortNumber(15);
    QCOMPARE(exchange(10), quint8(0xAF));
    op.SetPortNumber(saved);
}

void tst_SerialTransport::portKeepsItsNumber()
{
    const quint8 again = COM_AddDevice(responder->devicePath());
    QCOMPARE(again, port);
    // A second device gets another number; once it has opened, both keep
    // theirs across listings.
    PtyResponder other;
    const quint8 second = COM_AddDevice(other.devicePath());
    QVERIFY(second != 0 && second != port);
    QVERIFY(op.OpenSerial(second));
    op.CloseSerial(second);
    // COM_FindSerial fills at most these 16 slots and reports the count; the lambda searches only
    // the first count entries.
    std::array<quint8, 16> ports{};
    qint32 count = 0;
    COM_FindSerial(ports.data(), &count);
    const auto listed = [&](quint8 n) {
        return std::find(ports.begin(), ports.begin() + count, n) != ports.begin() + count;
    };
    QVERIFY(listed(port));
    QVERIFY(listed(second));
    QCOMPARE(COM_AddDevice(responder->devicePath()), port);
    // mid(5) drops the first five characters, so a path such as /dev/pts/3 is expected to be
    // listed as pts/3.
    QCOMPARE(COM_DeviceName(port), responder->devicePath().mid(5));
}

QTEST_GUILESS_MAIN(tst_SerialTransport)
#include "tst_SerialTransport.moc"
