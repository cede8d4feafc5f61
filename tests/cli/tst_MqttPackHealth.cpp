// When the gateway shows a pack as unavailable: only after several failed
// sweeps in a row, back at the first answer, and what the log lines report
// (a pack lost and back, a count of failed sweeps) instead of every failed read.

#include "cli/MqttPackHealth.h"

#include <QtTest>

using Change = TMqttPackHealth::Change;
// QTest data columns need their types registered as meta-types; these two are not known to the
// meta-type system otherwise.
Q_DECLARE_METATYPE(QList<Change>)
Q_DECLARE_METATYPE(std::vector<MqttPackHealth::RPackCount>)

class tst_MqttPackHealth : public QObject
{
    Q_OBJECT

private slots:
    void changes_data();
    void changes();
    void countsForTheSummary();
    void summary_data();
    void summary();
};

void tst_MqttPackHealth::changes_data()
{
    // Sweeps as "+" (answered) and "-" (failed), with the change each one makes.
    QTest::addColumn<int>("offlineAfter");
    // One character per sweep: "+" for answered, anything else for failed.
    QTest::addColumn<QString>("sweeps");
    QTest::addColumn<QList<Change>>("expected");
    QTest::addColumn<bool>("availableAtEnd");
    const Change N = Change::None;
    QTest::newRow("answers") << 3 << "+++" << QList<Change>{Change::Answered, N, N} << true;
    // The first answer ever reports Answered; a single failed sweep reports nothing.
    QTest::newRow("one failed sweep is no news") << 3 << "+-+" << QList<Change>{Change::Answered, N, N} << true;
    QTest::newRow("two failed sweeps are no news") << 3 << "+--+" << QList<Change>{Change::Answered, N, N, N} << true;
    QTest::newRow("three in a row: lost, then back")
        << 3 << "+---+" << QList<Change>{Change::Answered, N, N, Change::Lost, Change::Back} << true;
    QTest::newRow("lost once, however long")
        << 3 << "+-----" << QList<Change>{Change::Answered, N, N, Change::Lost, N, N} << false;
    QTest::newRow("failures not in a row")
        << 3 << "+--+--+" << QList<Change>{Change::Answered, N, N, N, N, N, N} << true;
    // A pack that has never answered reports NeverSeen at its third failure, not Lost.
    QTest::newRow("silent from the start") << 3 << "---" << QList<Change>{N, N, Change::NeverSeen} << false;
    QTest::newRow("late first answer") << 3 << "-+" << QList<Change>{N, Change::Answered} << true;
    // An answer after NeverSeen reports Back, not Answered.
    QTest::newRow("late after given up") << 3 << "---+" << QList<Change>{N, N, Change::NeverSeen, Change::Back} << true;
    QTest::newRow("offline after one") << 1 << "+-+" << QList<Change>{Change::Answered, Change::Lost, Change::Back}
                                       << true;
    // offlineAfter 0 is taken as 1, so the first failure already reports Lost.
    QTest::newRow("zero means one") << 0 << "+-" << QList<Change>{Change::Answered, Change::Lost} << false;
}

void tst_MqttPackHealth::changes()
{
    QFETCH(int, offlineAfter);
    QFETCH(QString, sweeps);
    QFETCH(QList<Change>, expected);
    QFETCH(bool, availableAtEnd);
    TMqttPackHealth h(offlineAfter);
    QList<Change> seen;
    for (QChar c : sweeps)
        seen << h.Take(c == QLatin1Char('+'));
    QCOMPARE(seen, expected);
    QCOMPARE(h.Available(), availableAtEnd);
}

void tst_MqttPackHealth::countsForTheSummary()
{
    TMqttPackHealth h(3);
    for (bool answered : {true, false, false, false, false, true})
        h.Take(answered);
    QCOMPARE(h.Sweeps(), 6u);
    QCOMPARE(h.Failures(), 4u);
    // LastOutage is the length of the last run of failures: four failures before the final answer
    // give 4.
    QCOMPARE(h.LastOutage(), 4);
    // RestartCount starts a new counting period: sweeps and failures count again from zero.
    h.RestartCount();
    h.Take(false);
    QCOMPARE(h.Sweeps(), 1u);
    QCOMPARE(h.Failures(), 1u);
    QCOMPARE(h.FailedInRow(), 1);
}

void tst_MqttPackHealth::summary_data()
{
    using Counts = std::vector<MqttPackHealth::RPackCount>;
    QTest::addColumn<Counts>("counts");
    QTest::addColumn<QString>("line");
    // Each count is pack, sweeps and failed sweeps; with no failures anywhere the line is empty.
    QTest::newRow("nothing failed") << Counts{{1, 900, 0}, {2, 900, 0}} << QString();
    // Packs without failures are left out; each listed pack gives its failed sweeps "of" its
    // sweeps.
    QTest::newRow("packs that failed only")
        << Counts{{1, 900, 0}, {2, 900, 900}, {3, 900, 12}}
        << QStringLiteral("failed sweeps in the last 15 min: pack 2 900 of 900, pack 3 12 of 900");
}

void tst_MqttPackHealth::summary()
{
    QFETCH(std::vector<MqttPackHealth::RPackCount>, counts);
    QFETCH(QString, line);
    // 15 is the length of the period in minutes, as printed in the line.
    QCOMPARE(MqttPackHealth::Summary(counts, 15), line);
}

QTEST_GUILESS_MAIN(tst_MqttPackHealth)
#include "tst_MqttPackHealth.moc"
