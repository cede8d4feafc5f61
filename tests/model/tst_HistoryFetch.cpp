// The step rules of a record download: next after an answer, repeat after a
// failure, three missing answers or ten failures of any kind in a row end it
// as failed, a record that comes with the end flag is not kept.

#include "model/HistoryFetch.h"
#include "link/DevOper.h"

#include <QtTest>

class tst_HistoryFetch : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

void tst_HistoryFetch::steps_data()
{
    // Each fetch: "ok" an answer with a record, "end" an answer with the end
    // flag ("end2" with the flag at 2), "175" no answer, "6" any other failure. Expected: the step sent
    // by each fetch, the records kept, whether the download is over and
    // whether it ended for want of answers.
    QTest::addColumn<QStringList>("fetches");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("noAnswer");

    const auto times = [](int n, const QString &f) { return QStringList(qsizetype(n), f); };
    const auto repeats = [](int n) { return QStringList(qsizetype(n), QStringLiteral("2")).join(u' '); };

    QTest::newRow("records then end") << QStringList{"ok", "ok", "end"} << "0 1 1" << 2 << true << false;
    QTest::newRow("end at once") << QStringList{"end"} << "0" << 0 << true << false;
    QTest::newRow("failure repeats") << QStringList{"ok", "6", "6", "ok", "end"} << "0 1 2 2 1" << 2 << true << false;
    QTest::newRow("first fetch fails") << QStringList{"2", "ok", "end"} << "0 2 1" << 1 << true << false;
    QTest::newRow("three missing answers") << QStringList{"ok", "175", "175", "175"} << "0 1 2 2" << 1 << true << true;
    QTest::newRow("two missing, then an answer")
        << QStringList{"175", "175", "ok", "175", "175", "ok"} << "0 2 2 1 2 2" << 2 << false << false;
    QTest::newRow("other errors do not count")
        << QStringList{"175", "175", "6", "175"} << "0 2 2 2" << 0 << true << true;
    QTest::newRow("any end flag ends") << QStringList{"ok", "end2"} << "0 1" << 1 << true << false;
    QTest::newRow("nine errors in a row go on") << times(9, "6") << "0 " + repeats(8) << 0 << false << false;
    QTest::newRow("ten errors in a row end") << times(10, "6") << "0 " + repeats(9) << 0 << true << false;
    QTest::newRow("an answer starts the count again") << times(9, "4") + QStringList{"ok"} + times(9, "6")
                                                      << "0 " + repeats(9) + " 1 " + repeats(8) << 1 << false << false;
    QTest::newRow("errors of all kinds count")
        << QStringList{"175", "2", "5", "175", "6", "172", "4", "173", "174", "3"} << "0 " + repeats(9) << 0 << true
        << false;
}

void tst_HistoryFetch::steps()
{
    QFETCH(QStringList, fetches);
    QFETCH(QString, steps);
    QFETCH(int, kept);
    QFETCH(bool, done);
    QFETCH(bool, noAnswer);

    THistoryFetch fetch;
    QStringList sent;
    int records = 0;
    for (const QString &f : fetches) {
        QVERIFY(!fetch.Done());
        sent << QString::number(fetch.Step);
        // The command writes the end flag only with a valid answer.
        const bool end = f.startsWith(QLatin1String("end"));
        if (end)
            fetch.EndFlag = f == QLatin1String("end2") ? 2 : 1;
        const quint8 result = f == QLatin1String("ok") || end ? 0 : quint8(f.toInt());
        if (fetch.Take(result))
            ++records;
    }
    QCOMPARE(sent.join(u' '), steps);
    QCOMPARE(records, kept);
    QCOMPARE(fetch.Done(), done);
    QCOMPARE(fetch.EndedWithoutAnswer(), noAnswer);
    // Over either because the controller said so, or on failures: the last
    // failure's code tells which.
    QCOMPARE(fetch.Complete(), done && fetch.LastResult() == 0);
    QCOMPARE(fetch.Failed(), done && fetch.LastResult() != 0);
    if (fetch.Failed())
        QCOMPARE(fetch.LastResult(), quint8(fetches.last().toInt()));
}

QTEST_GUILESS_MAIN(tst_HistoryFetch)
#include "tst_HistoryFetch.moc"
