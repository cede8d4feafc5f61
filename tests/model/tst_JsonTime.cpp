// Times in the JSON output carry the UTC offset of the moment they name: the
// text reads back as the same instant, in winter and in summer time alike,
// with or without milliseconds.

#include "model/JsonTime.h"

#include <QRegularExpression>
#include <QtTest>

class tst_JsonTime : public QObject
{
    Q_OBJECT

private slots:
    void readsBackAsTheSameInstant_data();
    void readsBackAsTheSameInstant();
    void invalidTimeIsEmpty();
};

void tst_JsonTime::readsBackAsTheSameInstant_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::newRow("winter") << QDateTime(QDate(2026, 1, 15), QTime(8, 5, 9, 311));
    QTest::newRow("summer") << QDateTime(QDate(2026, 7, 15), QTime(23, 59, 59, 7));
    QTest::newRow("utc") << QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0), Qt::UTC);
}

void tst_JsonTime::readsBackAsTheSameInstant()
{
    QFETCH(QDateTime, time);
    static const QRegularExpression offset(QStringLiteral("[+-]\\d\\d:\\d\\d$"));

    const QString seconds = JsonTime::Text(time);
    QVERIFY2(offset.match(seconds).hasMatch(), qPrintable(seconds));
    QCOMPARE(seconds.size(), qsizetype(25));
    const QDateTime whole = time.addMSecs(-time.time().msec());
    QCOMPARE(QDateTime::fromString(seconds, Qt::ISODate).toMSecsSinceEpoch(), whole.toMSecsSinceEpoch());

    const QString ms = JsonTime::TextMs(time.toMSecsSinceEpoch());
    QVERIFY2(offset.match(ms).hasMatch(), qPrintable(ms));
    QCOMPARE(QDateTime::fromString(ms, Qt::ISODateWithMs).toMSecsSinceEpoch(), time.toMSecsSinceEpoch());
}

void tst_JsonTime::invalidTimeIsEmpty() { QVERIFY(JsonTime::Text(QDateTime()).isEmpty()); }

QTEST_APPLESS_MAIN(tst_JsonTime)
#include "tst_JsonTime.moc"
