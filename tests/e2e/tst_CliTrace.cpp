// The wire as velmora-cli reports it, against the simulator program: the
// --trace file holds one JSON line per exchange with the request the
// program sent (checked against requests built from the frame rules) and
// what came back, echo included; poll --stats counts a rack of 16 packs
// with a silent one per pack and per command.

#include "CliRunner.h"
#include "LinkFixture.h"
#include "SimLauncher.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Parses one JSON object per non-empty line. A missing file gives an empty list, the trailing
// newline gives no entry, and a line that does not parse gives an empty object.
std::vector<QJsonObject> jsonLines(const QString &path)
{
    std::vector<QJsonObject> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            out.push_back(QJsonDocument::fromJson(line).object());
    return out;
}

QJsonObject statsOf(const RCliRun &r)
{
    for (const QJsonObject &o : r.Json())
        if (o.contains("stats"))
            return o.value("stats").toObject();
    return {};
}

} // namespace

class tst_CliTrace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void traceHoldsWhatWasSentAndReceived();
    void statisticsOfARackWithASilentPack();

private:
    CliRunner runner;
    QTemporaryDir Dir;
};

void tst_CliTrace::initTestCase() { QVERIFY(Dir.isValid()); }

// The echo fault makes the simulator send each request back before the answer. A plain poll of
// pack 2 sends two commands, 42 and 44, so the trace holds two lines.
void tst_CliTrace::traceHoldsWhatWasSentAndReceived()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "2", "--fault", "echo"}), qPrintable(sim.ErrorOutput()));
    const QString trace = Dir.filePath(QStringLiteral("one-poll.jsonl"));
    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "--address", "2", "--trace", trace, "poll", "--stats"});
    QVERIFY2(r.ExitCode == 0, r.Describe());

    const std::vector<QJsonObject> lines = jsonLines(trace);
    QCOMPARE(lines.size(), size_t(2));
    // The expected request texts are built by LinkFixture from the frame rules for address 2, each
    // with the single info byte 0x02.
    const QList<QPair<QString, QByteArray>> expected{
        {QStringLiteral("42"), LinkFixture::requestText(2, 0x42, QByteArray(1, '\x02'))},
        {QStringLiteral("44"), LinkFixture::requestText(2, 0x44, QByteArray(1, '\x02'))},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const QJsonObject &o = lines[i];
        // Numbering in the trace starts at 1 and rises by one per exchange.
        QCOMPARE(o.value("seq").toInt(), int(i) + 1);
        QCOMPARE(o.value("source").toString(), QStringLiteral("tool"));
        QCOMPARE(o.value("address").toInt(), 2);
        QCOMPARE(o.value("cid2").toString(), expected[qsizetype(i)].first);
        const QByteArray request = o.value("request").toString().toLatin1();
        QCOMPARE(request, expected[qsizetype(i)].second);
        // The adapter's echo first, then the answer of pack 2 with RTN 0.
        const QByteArray received = o.value("received").toString().toLatin1();
        // The received text must start with the echoed request, followed at once by the start of
        // pack 2's reply.
        QVERIFY2(received.startsWith(request + "~21024600"), received.constData());
        QVERIFY(received.endsWith('\r'));
        QCOMPARE(o.value("code").toInt(), 0);
        QCOMPARE(o.value("header").toObject().value("adr").toInt(), 2);
        QCOMPARE(o.value("header").toObject().value("rtn").toInt(), 0);
        QVERIFY(o.value("result").toString().startsWith(QStringLiteral("0--")));
        QVERIFY(o.contains("round_trip_ms"));
    }
    // The statistics in text at the end.
    QVERIFY2(r.Out.contains(QRegularExpression(QStringLiteral("\\n42H +1 +1 "))), r.Describe());
    QVERIFY2(r.Out.contains(QRegularExpression(QStringLiteral("\\nPack 2 +2 +2 "))), r.Describe());

    // Another run appends.
    const RCliRun again = runner.Run({"--port", sim.DevicePath(), "--address", "2", "--trace", trace, "info"});
    QVERIFY2(again.ExitCode == 0, again.Describe());
    const std::vector<QJsonObject> all = jsonLines(trace);
    QCOMPARE(all.size(), size_t(3));
    QCOMPARE(all[2].value("cid2").toString(), QStringLiteral("51"));
}

void tst_CliTrace::statisticsOfARackWithASilentPack()
{
    SimLauncher sim;
    // Pack 9 of the 16 does not answer; poll is then expected to end with status 1 and still print
    // its statistics.
    QVERIFY2(sim.Start({"--fast", "--packs", "1-16", "--fault", "no-answer@9"}), qPrintable(sim.ErrorOutput()));
    const QString trace = Dir.filePath(QStringLiteral("rack.jsonl"));
    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "--address", "auto", "--packs", "16", "--trace", trace,
                                  "poll", "--stats", "--json"},
                                 120000);
    QVERIFY2(r.ExitCode == 1, r.Describe()); // pack 9 failed
    const QJsonObject stats = statsOf(r);
    QVERIFY2(!stats.isEmpty(), r.Describe());

    const QJsonArray packs = stats.value("packs").toArray();
    QCOMPARE(packs.size(), 16);
    // Each pack gets one request per command, so two each. Pack 9 loses both, counted under
    // failure code 175, and only pack 9 has a last failure.
    for (int n = 1; n <= 16; ++n) {
        const QJsonObject p = packs[n - 1].toObject();
        QCOMPARE(p.value("address").toInt(), n);
        QCOMPARE(p.value("requests").toInt(), 2);
        QCOMPARE(p.value("successes").toInt(), n == 9 ? 0 : 2);
        const QJsonObject failures = p.value("failures").toObject();
        QCOMPARE(failures.value("175").toInt(), n == 9 ? 2 : 0);
        QCOMPARE(p.value("last_failure").isNull(), n != 9);
    }
    const QJsonArray commands = stats.value("commands").toArray();
    QCOMPARE(commands.size(), 2);
    for (const QJsonValue &c : commands) {
        // Each of the two commands goes to all 16 packs, and 15 succeed because pack 9 is silent.
        QCOMPARE(c.toObject().value("requests").toInt(), 16);
        QCOMPARE(c.toObject().value("successes").toInt(), 15);
    }
    // 32 requests is 16 packs times 2 commands; 30 successes is 32 less pack 9's two.
    QCOMPARE(stats.value("total").toObject().value("requests").toInt(), 32);
    QCOMPARE(stats.value("total").toObject().value("successes").toInt(), 30);

    // The trace file agrees: pack 9's two requests went out and nothing came back.
    int silent = 0;
    for (const QJsonObject &o : jsonLines(trace))
        if (o.value("address").toInt() == 9) {
            ++silent;
            // 0xAF is 175, the same failure code that keys the statistics above.
            QCOMPARE(o.value("code").toInt(), 0xAF);
            QVERIFY(o.value("received").toString().isEmpty());
            QVERIFY(o.value("header").isNull());
        }
    QCOMPARE(silent, 2);
}

QTEST_GUILESS_MAIN(tst_CliTrace)
#include "tst_CliTrace.moc"
