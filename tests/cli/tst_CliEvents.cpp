// What poll prints for alarm events: one text line or one JSON object per
// event, with the flag's stable name, both values and their texts.

#include "cli/CliEvents.h"
#include "model/TextOper.h"

#include <QtTest>

class tst_CliEvents : public QObject
{
    Q_OBJECT

private slots:
    void formats();
};

void tst_CliEvents::formats()
{
    // Language 1 is the one whose texts the expected strings below are in; the end of the test
    // sets it back to 0.
    TTextOper().SetLanguage(1);
    RPackAlarm before, after;
    before.PackNo = after.PackNo = 2;
    after.Status[1] = 0x80;
    after.CellState[4] = 2;
    const QDateTime at(QDate(2026, 3, 5), QTime(14, 7, 9));
    // From an all-zero "before", two changes appear: the 0x80 bit of Status[1] and CellState[4],
    // and the status event comes first.
    const std::vector<RPackEvent> events = PackEvents::Changes(before, after, at);
    QCOMPARE(events.size(), size_t(2));
    // The address (7) is passed apart from the pack number, and the fields sit under "event".
    const QJsonObject json = CliEvents::ToJson(events[0], 7).value("event").toObject();
    QCOMPARE(QDateTime::fromString(json.value("time").toString(), Qt::ISODate), at);
    // Only the start is checked, so any zone suffix is allowed.
    QVERIFY(json.value("time").toString().startsWith(QStringLiteral("2026-03-05T14:07:09")));
    QCOMPARE(json.value("pack").toInt(), 2);
    QCOMPARE(json.value("address").toInt(), 7);
    QCOMPARE(json.value("item").toString(), QStringLiteral("ShortCircuitProtect"));
    QCOMPARE(json.value("text").toString(), QStringLiteral("Short-circuit protection"));
    QCOMPARE(json.value("old").toInt(), 0);
    QCOMPARE(json.value("new").toInt(), 1);
    QCOMPARE(json.value("newText").toString(), QStringLiteral("On"));
    // Cell index 4 prints as V05 and state 2 as H.
    QCOMPARE(CliEvents::ToText(events[1]), QStringLiteral("Pack No. 02 Events: 2026-03-05 14:07:09  V05  Normal → H"));
    TTextOper().SetLanguage(0);
}

QTEST_GUILESS_MAIN(tst_CliEvents)
#include "tst_CliEvents.moc"
