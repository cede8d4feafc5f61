// The stored-record tables' column layout: the data and alarm tables' widths
// and headers, and the texts of a record row.

#include "model/HistoryColumns.h"
#include "model/TextOper.h"

#include <QtTest>

using HistoryColumns::Kind;

// Checks the column layout of the data and alarm record tables: header counts and titles in both
// languages, and the texts of one record row.
class tst_HistoryColumns : public QObject
{
    Q_OBJECT

private slots:
    void headers_data();
    void headers();
    void rowTexts_data();
    void rowTexts();
};

void tst_HistoryColumns::headers_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");

    // Asking at the column equal to Count reads past the end, where value() gives an empty string,
    // so these rows check that no header lies beyond the counted columns.
    QTest::newRow("data count") << Kind::Data << 1 << HistoryColumns::DataCount << QString();
    QTest::newRow("alarm count") << Kind::Alarm << 1 << HistoryColumns::AlarmCount << QString();
    // Language 0 gives the Chinese titles, language 1 the English ones.
    QTest::newRow("number zh") << Kind::Alarm << 0 << 0 << "序号";
    QTest::newRow("voltage en") << Kind::Alarm << 1 << 4 << "Voltage(V)";
    QTest::newRow("voltage zh") << Kind::Alarm << 0 << 4 << "电压(V)";
    QTest::newRow("soc keeps its title") << Kind::Alarm << 1 << 6 << "SOC(%)";
    QTest::newRow("alarm text") << Kind::Alarm << 1 << 8 << "Alarm text";
    QTest::newRow("alarm lowest") << Kind::Alarm << 1 << 9 << "Lowest cell(mV)";
    QTest::newRow("data lowest") << Kind::Data << 1 << 7 << "Lowest cell(mV)";
    QTest::newRow("data ambient") << Kind::Data << 1 << 9 << "Ambient(℃)";
    QTest::newRow("data fet") << Kind::Data << 1 << 10 << "FET(℃)";
    // Alarm rows have two extra lead columns (alarm code and text), so T1 is column 11 in data and
    // 13 in alarm. 48 temperature columns follow, then 256 cell columns: alarm T48 is at 13 + 47 =
    // 60 and V01 at 61, data V256 at 11 + 48 + 255 = 314, and the device code comes after it at
    // 315 (317 for alarm).
    QTest::newRow("data T1") << Kind::Data << 1 << 11 << "T1(℃)";
    QTest::newRow("alarm T48") << Kind::Alarm << 1 << 60 << "T48(℃)";
    QTest::newRow("alarm V01") << Kind::Alarm << 1 << 61 << "V01(mV)";
    QTest::newRow("data V256") << Kind::Data << 1 << 314 << "V256(mV)";
    QTest::newRow("data code") << Kind::Data << 1 << 315 << "Device code";
    QTest::newRow("alarm code zh") << Kind::Alarm << 0 << 317 << "设备编码";
}

void tst_HistoryColumns::headers()
{
    QFETCH(Kind, kind);
    QFETCH(int, language);
    QFETCH(int, column);
    QFETCH(QString, header);
    // The language is set through a temporary TTextOper and still applies to the Headers call that
    // follows.
    TTextOper().SetLanguage(language);
    const QStringList headers = HistoryColumns::Headers(kind);
    QCOMPARE(headers.size(), HistoryColumns::Count(kind));
    QCOMPARE(headers.value(column), header);
    // Header is only asked for columns inside the table.
    if (column < headers.size())
        QCOMPARE(HistoryColumns::Header(kind, column), header);
}

void tst_HistoryColumns::rowTexts_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("lead");
    QTest::addColumn<int>("firstTemperature");

    // Lead texts: row number 7, pack 2, time, work state, voltage, current and SOC. Then come the
    // lowest and highest cells as number->mV (cell 5 at 3301, cell 7 at 3350; cell 1 at 3320 is
    // neither), then the ambient and FET temperatures. The alarm row adds alarm code 3 and its
    // text after SOC.
    QTest::newRow("data") << Kind::Data << QStringList{"7",         "2",        "2024-03-05 14:07:09",
                                                       "DisCharge", "51.900",   "-12.340",
                                                       "61",        "05->3301", "07->3350",
                                                       "24.0",      "31.0"}
                          << 11;
    QTest::newRow("alarm") << Kind::Alarm
                           << QStringList{"7",   "2", "2024-03-05 14:07:09",    "DisCharge", "51.900",   "-12.340",
                                          "61",  "3", "Pack overvoltage alarm", "05->3301",  "07->3350", "24.0",
                                          "31.0"}
                           << 13;
}

void tst_HistoryColumns::rowTexts()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, lead);
    QFETCH(int, firstTemperature);
    TTextOper().SetLanguage(1);

    RHistoryRecord r;
    r.PackNo = 2;
    r.Time = RDeviceTime{2024, 3, 5, 14, 7, 9};
    r.WorkState = WorkState::Discharge;
    r.Voltage = Decimal4::FromScaled(519, 100, 1000);
    r.Current = Decimal4::FromScaled(-1234, 10, 1000);
    r.SOC = 61;
    r.AlarmCode = 3;
    r.AmbientTemperature = Decimal4::FromInt(24);
    r.FetTemperature = Decimal4::FromInt(31);
    r.Temperature[0] = Decimal4::FromInt(25);
    r.CellVoltage[0] = 3320;
    r.CellVoltage[4] = 3301;
    r.CellVoltage[6] = 3350;

    const QStringList row = HistoryColumns::RowTexts(kind, r, 7, QStringLiteral("VLM-01"));
    QCOMPARE(row.size(), HistoryColumns::Count(kind));
    QCOMPARE(row.mid(0, lead.size()), lead);
    // T1 holds 25.0; T48, never set, reads 0.0; the column after it is V01 with cell 1's 3320.
    QCOMPARE(row[firstTemperature], QStringLiteral("25.0"));
    QCOMPARE(row[firstTemperature + 47], QStringLiteral("0.0"));
    QCOMPARE(row[firstTemperature + 48], QStringLiteral("3320"));
    QCOMPARE(row.last(), QStringLiteral("VLM-01"));
    // A column index of -1 yields empty text.
    QCOMPARE(HistoryColumns::CellText(kind, r, 7, {}, -1), QString());
    // A record without cells names cell 1 at 0 mV.
    QCOMPARE(HistoryColumns::CellText(kind, RHistoryRecord{}, 1, {}, firstTemperature - 4), QStringLiteral("01->0"));
}

QTEST_GUILESS_MAIN(tst_HistoryColumns)
#include "tst_HistoryColumns.moc"
