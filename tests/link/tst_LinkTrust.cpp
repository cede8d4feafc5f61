// An answer that is not the answer to the request is never taken for it:
// the answer of another command or another pack, lower-case hex that would
// pass the checksum, an echo behind line noise, and answers that come after
// the time-out (the simulator's late fault, at a rate) while polling and
// while downloading records. The wrong answers pass the serial layer's
// receive handling in memory (LinkFixture); the late answers come over the
// real serial layer on a pseudo-terminal. Every value reported as success is
// compared with what the simulated pack holds.

#include "FrameText.h"
#include "PtyResponder.h"
#include "SimBus.h"
#include "model/HistoryFetch.h"
#include "platform/SerialPorts.h"
#include "sim/SimLayouts.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <vector>

namespace {

// A 255-cell pack as the crafted answers describe it.
TSimPack bigPack()
{
    TSimPack pack(TSimPackConfig{1, 255, 4});
    for (int i = 0; i < 255; ++i)
        pack.CellMv[size_t(i)] = quint16(3200 + i);
    return pack;
}

QByteArray frame(const QByteArray &info) { return FrameText::response(1, 0, info); }

bool onlyDigits(const QByteArray &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The analog answer with its pack voltage FFFF (6553.5 V) written in lower
// case, with LENGTH and CHKSUM of digits only: summed as received, the
// checksum matches. Cells set to 0 and the cycle count steer the checksum.
QByteArray lowerCaseAnswer(QByteArray info)
{
    const int cells = quint8(info[1]);
    const int sensors = quint8(info[2 + 2 * cells]);
    const int voltageAt = 3 + 2 * cells + 2 * sensors + 2;
    const int cyclesAt = voltageAt + 2 + 2 + 1 + 2; // remaining, layout byte, full capacity
    info[voltageAt] = info[voltageAt + 1] = char(0xFF);
    for (int zeroCells = 0; zeroCells < cells; ++zeroCells) {
        info[2 + 2 * zeroCells] = info[3 + 2 * zeroCells] = 0;
        for (int tweak = 0; tweak < 0x100; ++tweak) {
            info[cyclesAt + 1] = char(tweak);
            QByteArray text = frame(info);
            text.replace(13 + 2 * voltageAt, 4, "ffff");
            const QByteArray body = text.mid(1, text.size() - 6);
            const QByteArray sum = QByteArray::number(FrameText::checksum(body), 16).toUpper().rightJustified(4, '0');
            if (onlyDigits(sum) && onlyDigits(text.mid(9, 4)))
                return "~" + body + sum + "\r";
        }
    }
    return {};
}

bool sameValues(RPackAnalog got, const RPackAnalog &truth)
{
    got.UpdateTime = truth.UpdateTime; // the time of the read
    return got == truth;
}

bool sameValues(const RPackAlarm &got, const RPackAlarm &truth) { return got == truth; }

} // namespace

class tst_LinkTrust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongAnswersAreRefused_data();
    void wrongAnswersAreRefused();
    void lateAnswersNeverTakenWhilePolling();
    void lateAnswersNeverShiftADownload();
    void answersLaterThanTheSettlingWait_data();
    void answersLaterThanTheSettlingWait();

private:
    QTemporaryDir Config;
};

void tst_LinkTrust::initTestCase()
{
    QVERIFY(Config.isValid());
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
}

void tst_LinkTrust::wrongAnswersAreRefused_data()
{
    // What the line carries back for an analog read of pack 1 at address 1:
    // noise, then (when `echo`) the request as the adapter echoes it, then `answer`.
    QTest::addColumn<QByteArray>("noise");
    QTest::addColumn<bool>("echo");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<quint8>("code");

    const TSimPack pack = bigPack();
    const QByteArray analog = SimLayouts::Analog(pack, 1);
    const QByteArray lowerCase = lowerCaseAnswer(analog);
    QVERIFY(!lowerCase.isEmpty());

    QTest::newRow("the alarm answer") << QByteArray() << false << frame(SimLayouts::AlarmState(pack, 1))
                                      << ResultCode::FormatError;
    QTest::newRow("the analog answer of pack 2")
        << QByteArray() << false << frame(SimLayouts::Analog(pack, 2)) << ResultCode::PackMismatch;
    QTest::newRow("lower-case hex, CHKSUM of digits") << QByteArray() << false << lowerCase << ResultCode::FormatError;
    QTest::newRow("echo behind two noise characters")
        << QByteArray("x!") << true << frame(analog) << ResultCode::Success;
    QTest::newRow("echo behind one noise character")
        << QByteArray("\xFF", 1) << true << frame(analog) << ResultCode::Success;
}

void tst_LinkTrust::wrongAnswersAreRefused()
{
    QFETCH(QByteArray, noise);
    QFETCH(bool, echo);
    QFETCH(QByteArray, answer);
    QFETCH(quint8, code);

    // A controller stand-in on a pseudo-terminal, reached through the real serial layer.
    PtyResponder line;
    QVERIFY(line.isOpen());
    const quint8 port = COM_AddDevice(line.devicePath());
    QVERIFY(port != 0);
    TDevOper op;
    op.SetPortNumber(port);
    op.InitSerial(port);
    QVERIFY(op.OpenSerial(port));

    // What the pack holds, read over a clean line.
    const QByteArray clean = frame(SimLayouts::Analog(bigPack(), 1));
    line.setHandler([clean](const QByteArray &) { return clean; });
    std::array<RPackAnalog, MaxPacks> truth{};
    QCOMPARE(op.ReadAnalogData(1, 1, truth), ResultCode::Success);
    QCOMPARE(truth[0].CellVoltage[254], quint16(3454));

    line.setHandler([&](const QByteArray &request) { return noise + (echo ? request : QByteArray()) + answer; });
    const std::array<RPackAnalog, MaxPacks> before{};
    auto records = before;
    QCOMPARE(op.ReadAnalogData(1, 1, records), code);
    if (code == ResultCode::Success)
        QVERIFY(sameValues(records[0], truth[0]));
    else
        QVERIFY(records == before);
    op.CloseSerial(port);
}

void tst_LinkTrust::lateAnswersNeverTakenWhilePolling()
{
    // Two packs polled in turn as the poll does (analog values, then alarm
    // state; the port reopened after a missing answer) while a quarter of
    // the answers come after the time-out. Values are held, so every read
    // reported as success must give exactly what the pack holds.
    TSimConfig config;
    config.Packs = {TSimPackConfig{1, 255, 4}, TSimPackConfig{2, 16, 4}};
    config.Hold = true;
    config.RecordIntervalS = 0;
    SimBus bus(config);
    QString error;
    QVERIFY2(bus.Open(&error), qPrintable(error));
    TDevOper &op = bus.Dev();

    std::array<RPackAnalog, MaxPacks> analogTruth{};
    std::array<RPackAlarm, MaxPacks> alarmTruth{};
    for (quint8 pack : {quint8(1), quint8(2)}) {
        QCOMPARE(op.ReadAnalogData(pack, pack, analogTruth), ResultCode::Success);
        QCOMPARE(op.ReadAlarmState(pack, pack, alarmTruth), ResultCode::Success);
    }

    std::atomic<int> late{0};
    bus.Server().SetLogger([&late](const QByteArray &, const RSimReply &reply) {
        if (reply.Faults.test(size_t(TSimFault::Late)))
            ++late;
    });
    // 0.2 s after the analog read's time-out of 2.5 s, 1.0 s after the alarm read's 1.7 s.
    bus.Engine().SetSlowMs(2700);
    bus.Engine().SetFaultRate(TSimFault::Late, 0.25);

    int successes = 0;
    for (int i = 0; i < 32; ++i) {
        const quint8 pack = quint8(1 + (i / 2) % 2);
        quint8 code = 0;
        if (i % 2 == 0) {
            std::array<RPackAnalog, MaxPacks> records{};
            code = op.ReadAnalogData(pack, pack, records);
            if (code == ResultCode::Success)
                QVERIFY2(sameValues(records[pack - 1], analogTruth[pack - 1]), qPrintable(QString::number(i)));
        } else {
            std::array<RPackAlarm, MaxPacks> records{};
            code = op.ReadAlarmState(pack, pack, records);
            if (code == ResultCode::Success)
                QVERIFY2(sameValues(records[pack - 1], alarmTruth[pack - 1]), qPrintable(QString::number(i)));
        }
        successes += code == ResultCode::Success;
        if (code == ResultCode::NoResponse) {
            op.CloseSerial(bus.PortNumber());
            op.InitSerial(bus.PortNumber());
            QVERIFY(op.OpenSerial(bus.PortNumber()));
        }
    }
    bus.Server().SetLogger({});
    QVERIFY2(late >= 3, qPrintable(QString::number(late)));
    // Only the late answers themselves are lost.
    QCOMPARE(successes, 32 - late);
}

void tst_LinkTrust::lateAnswersNeverShiftADownload()
{
    // A record download by the shared step rules while a fifth of the
    // answers come after the time-out, two of them in a row: no record
    // doubled, none missing. The late answers follow a fixed schedule, not a
    // rate: the simulator's generator also drives its physics, which draw by
    // elapsed time, so a rate would give a machine under load other answers
    // late (three in a row end a download, as they should).
    TSimConfig config;
    config.Packs = {TSimPackConfig{1, 16, 4}};
    config.RecordIntervalS = 0;
    config.PrefillData = 24;
    SimBus bus(config);
    QString error;
    QVERIFY2(bus.Open(&error), qPrintable(error));
    TDevOper &op = bus.Dev();
    std::atomic<int> late{0};
    bus.Server().SetLogger([&late](const QByteArray &, const RSimReply &reply) {
        if (reply.Faults.test(size_t(TSimFault::Late)))
            ++late;
    });
    bus.Engine().SetSlowMs(1700); // 0.2 s after the record read's time-out of 1.5 s
    TSimFaultSet lateAnswer;
    lateAnswer.set(size_t(TSimFault::Late));
    for (int answer = 0; answer < 200; ++answer)
        bus.Engine().QueueFaults(answer % 5 == 1 || answer == 12 ? lateAnswer : TSimFaultSet{});

    THistoryFetch fetch;
    std::vector<RHistoryRecord> records;
    while (!fetch.Done()) {
        RHistoryRecord record;
        const quint8 code = op.ReadWorkData(1, 1, fetch.Step, fetch.EndFlag, fetch.Status, record);
        if (fetch.Take(code))
            records.push_back(record);
    }
    bus.Server().SetLogger({});
    QVERIFY2(fetch.Complete(),
             qPrintable(QStringLiteral("ended on code %1 after %2 records, %3 late answers, %4 retries")
                            .arg(fetch.LastResult())
                            .arg(records.size())
                            .arg(late.load())
                            .arg(fetch.Retries())));
    QVERIFY2(late >= 2, qPrintable(QString::number(late)));

    bus.Engine().Inspect(1, [&records](const TSimPack &p) {
        const auto &stored = p.Data.All();
        QCOMPARE(records.size(), stored.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            const RSimRecord &sim = stored[i];
            const RHistoryRecord &got = records[i];
            const QString time = QStringLiteral("%1-%2-%3 %4:%5:%6")
                                     .arg(got.Time.Year)
                                     .arg(got.Time.Month, 2, 10, QLatin1Char('0'))
                                     .arg(got.Time.Day, 2, 10, QLatin1Char('0'))
                                     .arg(got.Time.Hour, 2, 10, QLatin1Char('0'))
                                     .arg(got.Time.Minute, 2, 10, QLatin1Char('0'))
                                     .arg(got.Time.Second, 2, 10, QLatin1Char('0'));
            QCOMPARE(time, sim.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            QCOMPARE(got.Voltage, Decimal4::FromScaled(sim.VoltageDeciV, 100, 1000));
            for (size_t c = 0; c < sim.CellMv.size(); ++c)
                QCOMPARE(got.CellVoltage[c], sim.CellMv[c]);
        }
    });
}

void tst_LinkTrust::answersLaterThanTheSettlingWait_data()
{
    // An answer 3.5 s late: after the read's time-out and the quiet wait
    // that follows it, while the next request is already out.
    QTest::addColumn<quint8>("cid2");
    QTest::addColumn<int>("nth");
    QTest::newRow("device-code read") << quint8(0xE9) << 1;
    QTest::newRow("first record") << quint8(0x4B) << 1;
    QTest::newRow("second record") << quint8(0x4B) << 2;
}

void tst_LinkTrust::answersLaterThanTheSettlingWait()
{
    // A download as the command-line tool runs it (device code, then the
    // records by the shared step rules) over the real serial layer, the
    // simulator answering at the line's pace: the download either holds
    // exactly the stored records or ends as failed, and the device code is
    // the pack's or empty.
    QFETCH(quint8, cid2);
    QFETCH(int, nth);
    SerialPorts::SetLinePaced(true);
    TSimConfig config;
    config.Packs = {TSimPackConfig{1, 16, 4}};
    config.RecordIntervalS = 0;
    config.PrefillData = 3;
    config.Faults.LateAnswers = {RSimLateAnswer{cid2, nth, 3500}};
    RSimServerOptions paced;
    SimBus bus(config, paced);
    QString error;
    QVERIFY2(bus.Open(&error), qPrintable(error));
    TDevOper &op = bus.Dev();
    QString ownCode;
    bus.Engine().Inspect(1, [&ownCode](const TSimPack &p) { ownCode = QString::fromLatin1(p.BarCode).trimmed(); });

    QString code;
    const quint8 codeResult = op.ReadBarCode(1, 1, code);
    QVERIFY2(codeResult == ResultCode::NoResponse || (codeResult == 0 && code.trimmed() == ownCode),
             qPrintable(QStringLiteral("%1 \"%2\"").arg(codeResult).arg(code)));
    THistoryFetch fetch;
    std::vector<RHistoryRecord> records;
    while (!fetch.Done()) {
        RHistoryRecord record;
        const quint8 result = op.ReadWorkData(1, 1, fetch.Step, fetch.EndFlag, fetch.Status, record);
        if (fetch.Take(result))
            records.push_back(record);
    }
    SerialPorts::SetLinePaced(false);
    QVERIFY2(
        fetch.Complete(),
        qPrintable(QStringLiteral("ended on code %1 after %2 records").arg(fetch.LastResult()).arg(records.size())));
    bus.Engine().Inspect(1, [&records](const TSimPack &p) {
        const auto &stored = p.Data.All();
        QCOMPARE(records.size(), stored.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            QCOMPARE(records[i].Time.Second, quint8(stored[i].Time.time().second()));
            QCOMPARE(records[i].Time.Minute, quint8(stored[i].Time.time().minute()));
            QCOMPARE(records[i].Voltage, Decimal4::FromScaled(stored[i].VoltageDeciV, 100, 1000));
        }
    });
}

QTEST_GUILESS_MAIN(tst_LinkTrust)
#include "tst_LinkTrust.moc"
