// The real-time log's column layout: headers in the design captions and in a
// language, the texts of a record row, the extremes in the "3301>05" form,
// and which records the log skips.

#include "model/RealTimeColumns.h"
#include "model/TextOper.h"

#include <QtTest>

class tst_RealTimeColumns : public QObject
{
    Q_OBJECT

private slots:
    void headers();
    void rowTexts();
    void insulation_data();
    void insulation();
    void logged_data();
    void logged();
};

void tst_RealTimeColumns::headers()
{
    using namespace RealTimeColumns;
    QCOMPARE(DefaultHeader(0), QStringLiteral("PackNo"));
    QCOMPARE(DefaultHeader(1), QStringLiteral("时间"));
    QCOMPARE(DefaultHeader(2), QStringLiteral("总电压(V)"));
    QCOMPARE(DefaultHeader(4), QStringLiteral("SOC%"));
    QCOMPARE(DefaultHeader(7), QStringLiteral("额定容量(Ah)"));
    QCOMPARE(DefaultHeader(13), QStringLiteral("负极绝缘(kΩ)"));
    QCOMPARE(DefaultHeader(14), QStringLiteral("T1(℃)"));
    QCOMPARE(DefaultHeader(61), QStringLiteral("T48(℃)"));
    // Cell titles are padded to two digits below 100, so cell 1 is V01, while cell 256 is V256.
    QCOMPARE(DefaultHeader(62), QStringLiteral("V01(mV)"));
    QCOMPARE(DefaultHeader(317), QStringLiteral("V256(mV)"));
    QCOMPARE(DefaultHeader(318), QString());

    const TTextOper texts;
    // Headers() takes no TTextOper, yet its result follows this call. The language is held beyond
    // the texts object, and it is set back to 0 at the end for the tests that follow.
    texts.SetLanguage(1);
    const QStringList english = Headers();
    QCOMPARE(english.size(), Count);
    QCOMPARE(english[1], QStringLiteral("Time"));
    QCOMPARE(english[2], QStringLiteral("Pack voltage(V)"));
    QCOMPARE(english[5], QStringLiteral("SOH%"));
    QCOMPARE(english[9], QStringLiteral("Lowest cell(mV)"));
    QCOMPARE(english[14], QStringLiteral("T1(℃)")); // sensors keep their titles
    texts.SetLanguage(0);
    QCOMPARE(Header(2), QStringLiteral("总电压(V)"));
}

void tst_RealTimeColumns::rowTexts()
{
    RPackAnalog r;
    r.PackNo = 2;
    r.UpdateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    // FromScaled multiplies by the second argument and divides by the third: 53120 * 1 / 1000 is
    // 53.120. Likewise 5844 * 10 / 1000 is 58.44, and 531 * 100 / 1000 is 53.1.
    r.Voltage = Decimal4::FromScaled(53120, 1, 1000);
    r.Current = Decimal4::FromScaled(-12500, 1, 1000);
    r.SOC = 61;
    r.SOH = 99;
    r.RemainCapacity = Decimal4::FromScaled(5844, 10, 1000);
    r.FullCapacity = Decimal4::FromInt(98);
    r.CycleCount = 12;
    r.CellVoltage[0] = 3320;
    r.CellVoltage[4] = 3301;
    r.CellVoltage[6] = 3350;
    r.CellVoltage[9] = 3350;
    r.OutsideVoltage = Decimal4::FromScaled(531, 100, 1000);
    r.PositiveInsulation = 740;
    r.Temperature[0] = Decimal4::FromInt(25);
    r.Temperature[47] = Decimal4::FromInt(-5);

    const QStringList row = RealTimeColumns::RowTexts(r);
    QCOMPARE(row.size(), RealTimeColumns::Count);
    const QStringList lead = row.mid(0, 14);
    // Cells 2 to 4 hold 0 yet the lowest shows 3301 at cell 05, so zero cells are not taken as
    // extremes. The highest, 3350, sits at both cells 7 and 10 and shows as 07, the first of them.
    // The 740 Ω positive insulation shows as 0.7 kΩ.
    QCOMPARE(lead,
             (QStringList{"02", "2024-03-05 14:07:09", "53.120", "-12.500", "61", "99", "58.440", "98.000", "12",
                          "3301>05", "3350>07", "53.100", "0.7", "0.0"}));
    QCOMPARE(row[14], QStringLiteral("25.0"));
    QCOMPARE(row[61], QStringLiteral("-5.0"));
    // Sensors show one place, and cells show whole millivolts; an unset cell shows 0.
    QCOMPARE(row[62], QStringLiteral("3320"));
    QCOMPARE(row[63], QStringLiteral("0"));
    QCOMPARE(row[317], QStringLiteral("0"));

    // A pack without cell data shows 0 for both extremes.
    QCOMPARE(RealTimeColumns::CellText(RPackAnalog{}, 9), QStringLiteral("0"));
    QCOMPARE(RealTimeColumns::CellText(RPackAnalog{}, 10), QStringLiteral("0"));
}

void tst_RealTimeColumns::insulation_data()
{
    QTest::addColumn<float>("ohms");
    QTest::addColumn<QString>("text");
    // Insulation is shown as ohms over 1000 to one place, with a half rounded up: 750 gives 0.8,
    // and 5188961 gives 5188.961, which rounds to 5189.0.
    QTest::newRow("0") << 0.0f << "0.0";
    QTest::newRow("740") << 740.0f << "0.7";
    QTest::newRow("750 rounds up") << 750.0f << "0.8";
    QTest::newRow("1050 rounds up") << 1050.0f << "1.1";
    QTest::newRow("5188961") << 5188961.0f << "5189.0";
}

void tst_RealTimeColumns::insulation()
{
    QFETCH(float, ohms);
    QFETCH(QString, text);
    RPackAnalog r;
    r.NegativeInsulation = ohms;
    QCOMPARE(RealTimeColumns::CellText(r, 13), text);
}

void tst_RealTimeColumns::logged_data()
{
    QTest::addColumn<qint64>("voltageRaw");
    QTest::addColumn<int>("cell1");
    QTest::addColumn<bool>("logged");
    QTest::newRow("cleared record") << qint64(0) << 0 << false;
    // Raw units are ten-thousandths, so 9 is 0.0009 V and 10 is 0.001 V. A record is logged when
    // the voltage reaches 0.001 V or cell 1 is non-zero.
    QTest::newRow("below 0.001 V") << qint64(9) << 0 << false;
    QTest::newRow("0.001 V") << qint64(10) << 0 << true;
    QTest::newRow("cell 1 only") << qint64(0) << 3300 << true;
}

void tst_RealTimeColumns::logged()
{
    QFETCH(qint64, voltageRaw);
    QFETCH(int, cell1);
    QFETCH(bool, logged);
    RPackAnalog r;
    r.Voltage = Decimal4::FromRaw(voltageRaw);
    r.CellVoltage[0] = quint16(cell1);
    // Cell 2 is set in every row, so only the voltage and cell 1 decide.
    r.CellVoltage[1] = 3300; // other cells do not count
    QCOMPARE(RealTimeColumns::IsLogged(r), logged);
}

QTEST_GUILESS_MAIN(tst_RealTimeColumns)
#include "tst_RealTimeColumns.moc"
