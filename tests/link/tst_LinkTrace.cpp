// What the link trace keeps of each exchange. Over the real serial layer on
// a pseudo-terminal: every character exactly as it arrived (echo, noise),
// the result code the command gave, a silent controller and an answer that
// comes after the time-out (kept as discarded before the next request). In
// memory: the ring's bound, the statistics, the switch and the formatting.

#include "FrameText.h"
#include "LinkFixture.h"
#include "PtyResponder.h"
#include "link/DevOper.h"
#include "model/TraceFormat.h"
#include "platform/SerialPorts.h"
#include "sim/SimLayouts.h"
#include "sim/SimPack.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The CID2 of the analog read. It appears in every trace entry these tests make and as "42" in the
// JSON.
constexpr quint8 CidAnalog = 0x42;

// A full response frame for address 1. packNo goes into the INFO, so a read of pack 1 given packNo
// 2 is answered with PackMismatch.
QByteArray analogAnswer(quint8 packNo)
{
    return FrameText::response(1, 0, SimLayouts::Analog(TSimPack(TSimPackConfig{1, 16, 4}), packNo));
}

// The sequence numbers of the entries, in the order the trace returns them.
QList<quint64> sequences(const std::vector<RTraceEntry> &entries)
{
    QList<quint64> out;
    for (const RTraceEntry &e : entries)
        out << e.Sequence;
    return out;
}

// An in-memory controller whose exchanges go to a trace of its own.
struct MemoryRig
{
    // trace is declared before link, so it is built before the link that uses it and destroyed
    // after it.
    explicit MemoryRig(std::size_t capacity = TLinkTrace::DefaultCapacity) : trace(capacity)
    {
        link.op.SetTrace(trace);
    }
    quint8 read(quint8 address)
    {
        // The read fills this array; only the result code is returned.
        std::array<RPackAnalog, MaxPacks> records{};
        return link.op.ReadAnalogData(address, address, records);
    }
    TLinkTrace trace;
    LinkFixture link;
};

// A controller stand-in on a pseudo-terminal, reached through the real serial
// layer, whose exchanges go to a trace of its own.
struct PtyRig
{
    // Gives up and returns false at the first step that fails: no pseudo-terminal, port number 0
    // from COM_AddDevice, or OpenSerial failing.
    bool open()
    {
        if (!line.isOpen())
            return false;
        port = COM_AddDevice(line.devicePath());
        if (port == 0)
            return false;
        op.SetPortNumber(port);
        op.SetTrace(trace);
        op.InitSerial(port);
        return op.OpenSerial(port);
    }
    PtyResponder line;
    TLinkTrace trace;
    TDevOper op;
    // Stays 0 until open() registers the device.
    quint8 port = 0;
};

} // namespace

class tst_LinkTrace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arrivalsAreKeptExactly_data();
    void arrivalsAreKeptExactly();
    void lateAnswerIsKeptAsDiscarded();
    void ringStaysBounded();
    void statisticsCountPerCommandAndPack();
    void switchedOffRecordsNothing();
    void junkIsKeptUpToTheLimit();
    void visibleText_data();
    void visibleText();
    void jsonHoldsTheFields();

private:
    QTemporaryDir Config;
};

void tst_LinkTrace::initTestCase()
{
    QVERIFY(Config.isValid());
    // Points the XDG configuration location at the fresh temporary dir, so any settings the tested
    // code reads or writes through that location start empty.
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
}

void tst_LinkTrace::arrivalsAreKeptExactly_data()
{
    // What the line carries back for an analog read of pack 1 at address 1:
    // noise, then (when `echo`) the request as the adapter echoes it, then `answer`.
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<quint8>("code");

    const QByteArray analog = analogAnswer(1);
    QTest::newRow("clean answer") << QByteArray() << false << analog << ResultCode::Success;
    QTest::newRow("echo") << QByteArray() << true << analog << ResultCode::Success;
    QTest::newRow("noise, echo") << QByteArray("x!\x01\xFF", 4) << true << analog << ResultCode::Success;
    QTest::newRow("error RTN") << QByteArray() << false << FrameText::response(1, 4, {}) << quint8(4);
    // The frame is well-formed but carries pack 2, so it is refused with PackMismatch.
    QTest::newRow("the answer of pack 2") << QByteArray() << false << analogAnswer(2) << ResultCode::PackMismatch;
    // The alarm-state answer to an analog read is refused as FormatError.
    QTest::newRow("the alarm answer") << QByteArray() << true
                                      << FrameText::response(
                                             1, 0, SimLayouts::AlarmState(TSimPack(TSimPackConfig{1, 16, 4}), 1))
                                      << ResultCode::FormatError;
    QTest::newRow("silence") << QByteArray() << false << QByteArray() << ResultCode::NoResponse;
    // The echoed request alone is not taken as an answer.
    QTest::newRow("the echo alone") << QByteArray() << true << QByteArray() << ResultCode::NoResponse;
}

void tst_LinkTrace::arrivalsAreKeptExactly()
{
    QFETCH(QByteArray, noise);
    QFETCH(bool, echo);
    QFETCH(QByteArray, answer);
    QFETCH(quint8, code);

    PtyRig rig;
    QVERIFY(rig.open());
    PtyResponder &line = rig.line;
    TLinkTrace &trace = rig.trace;
    TDevOper &op = rig.op;
    const quint8 port = rig.port;
    line.setHandler([&](const QByteArray &request) { return noise + (echo ? request : QByteArray()) + answer; });

    std::array<RPackAnalog, MaxPacks> records{};
    QCOMPARE(op.ReadAnalogData(1, 1, records), code);
    // The port is closed before the snapshot is taken.
    op.CloseSerial(port);

    const std::vector<RTraceEntry> held = trace.Snapshot();
    // One entry is kept per command, with retries and noise included in it.
    QCOMPARE(held.size(), std::size_t(1));
    const RTraceEntry &e = held.front();
    QCOMPARE(e.Request, line.lastRequest());
    // Received keeps every character in the order it arrived, noise and echo included.
    QCOMPARE(e.Received, noise + (echo ? e.Request : QByteArray()) + answer);
    QVERIFY(e.Discarded.isEmpty());
    QCOMPARE(e.Code, code);
    QCOMPARE(e.Address, quint8(1));
    QCOMPARE(e.Cid2, CidAnalog);
    QCOMPARE(e.Source, CurrentTraceSource());
    QVERIFY(!e.PortLost);
    QVERIFY(e.TimeMs > 0);
    // The answer's header, behind the echo when there is one.
    const RTraceHeader h = TraceFormat::AnswerHeader(e);
    QCOMPARE(h.Valid, !answer.isEmpty());
    if (h.Valid) {
        QCOMPARE(h.Address, quint8(1));
        QCOMPARE(h.Cid2OrRtn, code == 4 ? quint8(4) : quint8(0));
        // For each answer used here, the header's LENGTH equals the answer's size less 18.
        QCOMPARE(int(h.Length), (answer.size() - 18));
    }
    // NoResponse is reported only after most of the read's wait has passed.
    if (code == ResultCode::NoResponse)
        QVERIFY(e.RoundTripUs >= 2'400'000); // the whole wait of the analog read passed
}

void tst_LinkTrace::lateAnswerIsKeptAsDiscarded()
{
    // The first answer comes 0.3 s after the read's time-out of 2.5 s; the
    // line guard throws it away before the second request, and the trace
    // shows it there, not as part of the second answer.
    PtyRig rig;
    QVERIFY(rig.open());
    PtyResponder &line = rig.line;
    TLinkTrace &trace = rig.trace;
    TDevOper &op = rig.op;
    const quint8 port = rig.port;
    const QByteArray late = analogAnswer(1);
    const QByteArray onTime = FrameText::response(1, 0, SimLayouts::AlarmState(TSimPack(TSimPackConfig{1, 16, 4}), 1));
    std::atomic<int> requests{0};
    line.setHandler([&](const QByteArray &) {
        // Only the first request is answered late, 2800 ms after it arrives, that is 0.3 s past
        // the analog read's time-out.
        if (requests++ == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2800));
            return late;
        }
        return onTime;
    });

    std::array<RPackAnalog, MaxPacks> analog{};
    QCOMPARE(op.ReadAnalogData(1, 1, analog), ResultCode::NoResponse);
    std::array<RPackAlarm, MaxPacks> alarm{};
    QCOMPARE(op.ReadAlarmState(1, 1, alarm), ResultCode::Success);
    op.CloseSerial(port);

    const std::vector<RTraceEntry> held = trace.Snapshot();
    QCOMPARE(held.size(), std::size_t(2));
    QCOMPARE(held[0].Code, ResultCode::NoResponse);
    QVERIFY(held[0].Received.isEmpty());
    QCOMPARE(held[1].Code, ResultCode::Success);
    // The late frame is recorded against the second exchange as discarded, and its Received holds
    // only the alarm answer.
    QCOMPARE(held[1].Discarded, late);
    QCOMPARE(held[1].Received, onTime);
    // 0x44 is the CID2 the alarm-state read sends.
    QCOMPARE(held[1].Cid2, quint8(0x44));
    // The text line shows the discarded bytes in their visible form.
    QVERIFY(TraceFormat::TextLine(held[1]).contains(TraceFormat::Visible(late)));
}

void tst_LinkTrace::ringStaysBounded()
{
    // A capacity of 5 against 12 reads: the ring keeps only the last five, sequences 8 to 12.
    MemoryRig rig(5);
    QVERIFY(rig.link.open());
    rig.link.answerWith(SimLayouts::Analog(TSimPack(TSimPackConfig{1, 16, 4}), 1));
    QList<quint64> heard;
    rig.trace.SetListener([&heard](const RTraceEntry &e) { heard << e.Sequence; });
    for (int i = 0; i < 12; ++i)
        QCOMPARE(rig.read(1), ResultCode::Success);
    // The listener is removed before the later read after Clear, so heard holds exactly the first
    // 12 exchanges.
    rig.trace.SetListener({});

    QCOMPARE(rig.trace.Capacity(), std::size_t(5));
    QCOMPARE(rig.trace.Size(), std::size_t(5));
    QCOMPARE(rig.trace.LastSequence(), quint64(12));
    QCOMPARE(sequences(rig.trace.Snapshot()), (QList<quint64>{8, 9, 10, 11, 12}));
    // Since(n) returns the entries numbered after n, so Since(10) gives 11 and 12, and Since(12)
    // gives nothing.
    QCOMPARE(sequences(rig.trace.Since(10)), (QList<quint64>{11, 12}));
    QVERIFY(rig.trace.Since(12).empty());
    QCOMPARE(heard.size(), 12);
    QCOMPARE(heard.back(), quint64(12));
    // The statistics count every exchange, not only those still held.
    QCOMPARE(rig.trace.Stats().Total.Requests, 12u);
    // Clear empties the ring but keeps the statistics and the sequence counter, so the next read
    // is numbered 13.
    rig.trace.Clear();
    QCOMPARE(rig.trace.Size(), std::size_t(0));
    QCOMPARE(rig.trace.Stats().Total.Requests, 12u);
    QCOMPARE(rig.read(1), ResultCode::Success);
    QCOMPARE(sequences(rig.trace.Snapshot()), (QList<quint64>{13}));
}

void tst_LinkTrace::statisticsCountPerCommandAndPack()
{
    MemoryRig rig;
    QVERIFY(rig.link.open());
    const QByteArray info = SimLayouts::Analog(TSimPack(TSimPackConfig{1, 16, 4}), 1);
    // Address 1 answers, 2 is silent, 3 answers with an error RTN.
    rig.link.answerWith(info);
    QCOMPARE(rig.read(1), ResultCode::Success);
    QCOMPARE(rig.read(1), ResultCode::Success);
    rig.link.answerText({});
    QCOMPARE(rig.read(2), ResultCode::NoResponse);
    QCOMPARE(rig.read(2), ResultCode::NoResponse);
    // An empty INFO with RTN 4, so both reads at address 3 fail with code 4.
    rig.link.answerWith({}, 4);
    QCOMPARE(rig.read(3), quint8(4));
    std::array<RPackAlarm, MaxPacks> alarm{};
    QCOMPARE(rig.link.op.ReadAlarmState(3, 3, alarm), quint8(4));

    const RTraceStats s = rig.trace.Stats();
    QCOMPARE(s.Total.Requests, 6u);
    QCOMPARE(s.Total.Successes, 2u);
    // Five analog reads in total: two at address 1, two at address 2 and one at address 3.
    QCOMPARE(s.ByCommand.at(CidAnalog).Requests, 5u);
    QCOMPARE(s.ByCommand.at(0x44).Requests, 1u);
    QCOMPARE(s.ByPack.at(1).Successes, 2u);
    QVERIFY(s.ByPack.at(1).Failures.empty());
    // It stays 0 while the pack has had no failure.
    QCOMPARE(s.ByPack.at(1).LastFailureMs, qint64(0));
    QCOMPARE(s.ByPack.at(2).Requests, 2u);
    QCOMPARE(s.ByPack.at(2).Failures.at(ResultCode::NoResponse), 2u);
    QVERIFY(s.ByPack.at(2).LastFailureMs > 0);
    QCOMPARE(s.ByPack.at(3).Failures.at(4), 2u);
    QVERIFY(s.Total.WorstMs() >= s.Total.MeanMs());
    // Code:count pairs for every failure: two error RTN 4 results and two NoResponse results, so
    // NoResponse shows as 175.
    QCOMPARE(TraceFormat::FailureText(s.Total), QStringLiteral("4:2 175:2"));
    // ResetStats clears the totals and empties the per-pack map.
    rig.trace.ResetStats();
    QCOMPARE(rig.trace.Stats().Total.Requests, 0u);
    QVERIFY(rig.trace.Stats().ByPack.empty());
}

void tst_LinkTrace::switchedOffRecordsNothing()
{
    MemoryRig rig;
    QVERIFY(rig.link.open());
    rig.link.answerWith(SimLayouts::Analog(TSimPack(TSimPackConfig{1, 16, 4}), 1));
    // While switched off, an exchange adds neither an entry nor a statistics count.
    rig.trace.SetEnabled(false);
    QCOMPARE(rig.read(1), ResultCode::Success);
    QCOMPARE(rig.trace.Size(), std::size_t(0));
    QCOMPARE(rig.trace.Stats().Total.Requests, 0u);
    rig.trace.SetEnabled(true);
    QCOMPARE(rig.read(1), ResultCode::Success);
    QCOMPARE(rig.trace.Size(), std::size_t(1));
}

void tst_LinkTrace::junkIsKeptUpToTheLimit()
{
    // A line spewing junk: the record keeps the first characters and the count.
    MemoryRig rig;
    QVERIFY(rig.link.open());
    const QByteArray junk(6000, 'x');
    rig.link.answerText(junk);
    QCOMPARE(rig.read(1), ResultCode::NoStartChar);
    const RTraceEntry e = rig.trace.Snapshot().front();
    // Only the first KeptChars characters are kept, while ReceivedCount counts them all. The
    // "+1904" shown below is 6000 less 4096 kept characters.
    QCOMPARE(e.Received, junk.left(RTraceEntry::KeptChars));
    QCOMPARE(e.ReceivedCount, junk.size());
    QVERIFY(TraceFormat::ReceivedText(e).endsWith(QStringLiteral("x...(+1904)")));
    QCOMPARE(TraceFormat::Json(e)["received_count"].toInt(), 6000);
}

void tst_LinkTrace::visibleText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("frame") << QByteArray("~2101\r") << QStringLiteral("~2101<CR>");
    QTest::newRow("controls") << QByteArray("\n\x01\x1B\x7F", 4) << QStringLiteral("<LF><01><1B><7F>");
    QTest::newRow("bytes above ASCII") << QByteArray("\xFF\x80", 2) << QStringLiteral("<FF><80>");
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QStringLiteral("a<00>b");
    // A literal '<' is shown as <3C>, so a received "<CR>" cannot be mistaken for a carriage
    // return.
    QTest::newRow("a real < stays apart") << QByteArray("<CR>") << QStringLiteral("<3C>CR>");
}

void tst_LinkTrace::visibleText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(TraceFormat::Visible(bytes), shown);
}

void tst_LinkTrace::jsonHoldsTheFields()
{
    RTraceEntry e;
    e.Sequence = 7;
    e.TimeMs = 1'700'000'000'000;
    e.RoundTripUs = 12'345;
    e.Address = 3;
    e.Cid2 = CidAnalog;
    e.Code = ResultCode::PackMismatch;
    e.Source = TraceSource::Tool;
    e.Request = "~21034642E00203FD30\r";
    // A 0xFF noise byte, then the echoed request, then the answer, with INFO of one byte.
    e.Received = QByteArray("\xFF", 1) + e.Request + FrameText::response(3, 0, "\x02");
    const QJsonObject o = TraceFormat::Json(e);
    QCOMPARE(o["seq"].toInteger(), 7);
    QCOMPARE(o["source"].toString(), QStringLiteral("tool"));
    QCOMPARE(o["address"].toInt(), 3);
    QCOMPARE(o["cid2"].toString(), QStringLiteral("42"));
    QCOMPARE(o["request"].toString().toLatin1(), e.Request);
    // Decoding the JSON string as Latin-1 returns the bytes unchanged, the 0xFF included.
    QCOMPARE(o["received"].toString().toLatin1(), e.Received); // byte for byte
    QCOMPARE(o["code"].toInt(), int(ResultCode::PackMismatch));
    // The result text starts with the numeric code followed by "--"; here that is PackMismatch.
    QVERIFY(o["result"].toString().startsWith(QStringLiteral("172--")));
    // 12 345 µs is shown as 12.3 ms.
    QCOMPARE(o["round_trip_ms"].toDouble(), 12.3);
    // An empty Discarded is left out of the JSON entirely.
    QVERIFY(!o.contains("discarded"));
    // The header is read from the answer behind the noise and echo: address 3, RTN 0, LENGTH 2 for
    // one INFO byte.
    const QJsonObject header = o["header"].toObject();
    QCOMPARE(header["adr"].toInt(), 3);
    QCOMPARE(header["rtn"].toInt(), 0);
    QCOMPARE(header["length"].toInt(), 2);
    e.Received = "junk";
    // Received with no frame in it gives a null header.
    QVERIFY(TraceFormat::Json(e)["header"].isNull());
}

QTEST_GUILESS_MAIN(tst_LinkTrace)
#include "tst_LinkTrace.moc"
