// The parameter catalogue: every entry as the controller defines it, the
// value operations on a parameter set, limits and formatting.

#include "core/ParameterInfo.h"

#include <QtTest>

#include <limits>

namespace {

Decimal4 whole(qint64 v)
{
    return Decimal4::FromInt(v);
}

Decimal4 raw(qint64 tenThousandths)
{
    return Decimal4::FromRaw(tenThousandths);
}

} // namespace

char *toString(const Decimal4 &value)
{
    return QTest::toString(value.Format(4));
}

class tst_ParameterInfo : public QObject
{
    Q_OBJECT

private slots:
    void entry_data();
    void entry();
    void freshSet();
    void getAndSet_data();
    void getAndSet();
    void setterWith255ChangesNothing();
    void names();
    void intValueRounding_data();
    void intValueRounding();
    void isSwitchOn_data();
    void isSwitchOn();
    void isInRange_data();
    void isInRange();
    void formatValue_data();
    void formatValue();

private:
    TParameterInfo info;
};

void tst_ParameterInfo::entry_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("simplified");
    QTest::addColumn<QString>("traditional");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("defaultValue");

    const auto row = [](int number, const char *english, const char16_t *simplified,
                        const char16_t *traditional, int unit, int display, int grid, int decimals,
                        bool limited, int minimum, int maximum, int defaultValue) {
        QTest::addRow("%d", number) << number << QString::fromLatin1(english)
                                    << QString::fromUtf16(simplified) << QString::fromUtf16(traditional)
                                    << unit << display << grid << decimals << limited << minimum
                                    << maximum << defaultValue;
    };
    // number, English, simplified, traditional, unit, display (0 whole, 1 decimal,
    // 3 switch), grid level, decimals, limited, minimum, maximum, default
    row(0, "", u"", u"", 0, 0, 0, 0, false, 0, 0, 0);
    row(1, "RS485 address", u"RS485地址", u"RS485地址", 0, 0, 1, 0, true, 1, 2, 0);
    row(11, "Battery node number", u"电池节数", u"電池節數", 0, 0, 1, 0, true, 1, 256, 0);
    row(12, "Battery self depletion", u"电池自损耗", u"電池自損耗", 6, 0, 1, 0, false, 0, 0, 0);
    row(13, "Sampling resistance", u"采样电阻", u"采樣電阻", 10, 1, 1, 2, false, 0, 0, 0);
    row(20, "Balance mode", u"均衡模式", u"均衡模式", 0, 0, 0, 0, false, 0, 0, 0);
    row(23, "Balance starting voltage", u"均衡启动电压", u"均衡啟動電壓", 2, 0, 2, 0, false, 0, 0, 0);
    row(24, "Balance starting pressure difference", u"均衡启动压差", u"均衡啟動壓差", 2, 0, 2, 0, false, 0, 0, 0);
    row(30, "Cell high voltage alarm", u"单节高压报警", u"單節高壓報警", 2, 0, 2, 0, false, 0, 0, 0);
    row(31, "Cell high voltage alarm recovery", u"单节高压报警恢复", u"單節高壓報警恢復", 2, 0, 2, 0, false, 0, 0, 0);
    row(32, "Cell low voltage alarm ", u"单节低压报警", u"單節低壓報警", 2, 0, 2, 0, false, 0, 0, 0);
    row(33, "Cell low voltage alarm recovery", u"单节低压报警恢复", u"單節低壓報警恢復", 2, 0, 2, 0, false, 0, 0, 0);
    row(35, "Pack voltage high voltage alarm", u"总电压高压报警", u"總電壓高壓報警", 2, 0, 3, 0, false, 0, 0, 0);
    row(36, "Pack voltage high voltage alarm recovery", u"总电压高压报警恢复", u"總電壓高壓報警恢復", 2, 0, 3, 0, false, 0, 0, 0);
    row(37, "Pack voltage low voltage alarm", u"总电压低压报警", u"總電壓低壓報警", 2, 0, 3, 0, false, 0, 0, 0);
    row(38, "Pack voltage low voltage alarm recovery", u"总电压低压报警恢复", u"總電壓低壓報警恢復", 2, 0, 3, 0, false, 0, 0, 0);
    row(51, "Environment high temperature alarm", u"环境高温报警", u"環境高溫報警", 7, 1, 1, 0, false, 0, 0, 0);
    row(52, "Environment low temperature alarm", u"环境低温报警", u"環境低溫報警", 7, 1, 1, 0, false, 0, 0, 0);
    row(55, "Discharge current alarm", u"放电电流报警", u"放電電流報警", 4, 0, 3, 0, false, 0, 0, 0);
    row(56, "Discharge current alarm recovery", u"放电电流报警恢复", u"放電電流報警恢復", 4, 0, 3, 0, false, 0, 0, 0);
    row(57, "Charging current alarm ", u"充电电流报警", u"充電電流報警", 4, 0, 3, 0, false, 0, 0, 0);
    row(58, "Charging current alarm recovery", u"充电电流报警恢复", u"充電電流報警恢復", 4, 0, 3, 0, false, 0, 0, 0);
    row(60, "Voltage difference alarm", u"压差报警", u"壓差報警", 2, 0, 2, 0, false, 0, 0, 0);
    row(61, "Voltage difference alarm recovery", u"压差报警恢复", u"壓差報警恢復", 2, 0, 2, 0, false, 0, 0, 0);
    row(70, "Cell over voltage protection", u"单节过压保护", u"單節過壓保護", 2, 0, 2, 0, false, 0, 0, 0);
    row(71, "Cell over voltage delay", u"单节过压延时", u"單節過壓延時", 15, 0, 2, 0, false, 0, 0, 0);
    row(72, "Cell over voltage recovery", u"单节过压恢复", u"單節過壓恢復", 2, 0, 2, 0, false, 0, 0, 0);
    row(73, "Cell under voltage protection", u"单节欠压保护", u"單節欠壓保護", 2, 0, 2, 0, false, 0, 0, 0);
    row(74, "Cell under voltage delay", u"单节欠压延时", u"單節欠壓延時", 15, 0, 2, 0, false, 0, 0, 0);
    row(75, "Cell under pressure recovery", u"单节欠压恢复", u"單節欠壓恢復", 2, 0, 2, 0, false, 0, 0, 0);
    row(80, "Pack over voltage protection", u"总过压保护", u"總過壓保護", 2, 0, 3, 0, false, 0, 0, 0);
    row(81, "Pack overvoltage delay", u"总过压延时", u"總過壓延時", 15, 0, 2, 0, false, 0, 0, 0);
    row(82, "Pack over voltage recovery", u"总过压恢复", u"總過壓恢復", 2, 0, 3, 0, false, 0, 0, 0);
    row(83, "Pack under voltage protection", u"总欠压保护", u"總欠壓保護", 2, 0, 3, 0, false, 0, 0, 0);
    row(84, "Pack under pressure delay", u"总欠压延时", u"總欠壓延時", 15, 0, 2, 0, false, 0, 0, 0);
    row(85, "Pack under pressure recovery", u"总欠压恢复", u"總欠壓恢復", 2, 0, 3, 0, false, 0, 0, 0);
    row(99, "Environment high temperature protection", u"环境高温保护", u"環境高溫保護", 7, 1, 1, 0, false, 0, 0, 0);
    row(100, "Environmental high temperature recovery", u"环境高温恢复", u"環境高溫恢復", 7, 1, 1, 0, false, 0, 0, 0);
    row(101, "Environment low temperature protection", u"环境低温保护", u"環境低溫保護", 7, 1, 1, 0, false, 0, 0, 0);
    row(102, "Environment low temperature recovery", u"环境低温恢复", u"環境低溫恢復", 7, 1, 1, 0, false, 0, 0, 0);
    row(110, "Charging over current protection", u"充电过流保护", u"充電過流保護", 4, 0, 3, 0, false, 0, 0, 0);
    row(111, "Charge over current protection", u"充电过流保护恢复", u"充電過流保護恢復", 4, 0, 3, 0, false, 0, 0, 0);
    row(112, "Charge over current protection delay", u"充电过流保护延时", u"充電過流保護延時", 15, 0, 2, 0, false, 0, 0, 0);
    row(113, "Charge over current recovery delay", u"充电过流恢复延时", u"充電過流恢復延時", 15, 0, 2, 0, false, 0, 0, 0);
    row(114, "Number of charging over current automatic locking", u"充电过流自动锁定次数", u"充電過流自動鎖定次數", 0, 0, 1, 0, false, 0, 0, 0);
    row(115, "Effective lock time of charging over current", u"充电过流有效锁定时间", u"充電過流有效鎖定時間", 15, 0, 2, 0, false, 0, 0, 0);
    row(120, "Discharge over current protection 1", u"放电过流保护-1", u"放電過流保護-1", 4, 0, 3, 0, false, 0, 0, 0);
    row(121, "Discharge over current protection recovery 1", u"放电过流保护恢复-1", u"放電過流保護恢復-1", 4, 0, 3, 0, false, 0, 0, 0);
    row(122, "Discharge over current protection delay 1", u"放电过流保护延时-1", u"放電過流保護延時-1", 15, 0, 2, 0, false, 0, 0, 0);
    row(123, "Discharge over current recovery delay 1", u"放电过流恢复延时-1", u"放電過流恢復延時-1", 15, 0, 2, 0, false, 0, 0, 0);
    row(124, "number of automatic Discharge over-current 1", u"放电过流自动锁定次数-1", u"放電過流自動鎖定次數-1", 0, 0, 2, 0, false, 0, 0, 0);
    row(125, "Effective lock time of Discharging over current 1", u"放电过流有效锁定时间-1", u"放電過流有效鎖定時間-1", 15, 0, 2, 0, false, 0, 0, 0);
    row(150, "Hall charge factor less than 30A", u"霍尔小于30A充电系数", u"霍爾小於30A充電繫數", 8, 0, 1, 0, false, 0, 0, 100);
    row(151, "Hall discharge coefficient less than 30A", u"霍尔小于30A放电系数", u"霍爾小於30A放電繫數", 8, 0, 1, 0, false, 0, 0, 100);
    row(152, "Hall charge factor greater than 30A", u"霍尔大于30A充电系数", u"霍爾大於30A充電繫數", 8, 0, 1, 0, false, 0, 0, 100);
    row(153, "Hall discharge coefficient greater than 30A", u"霍尔大于30A放电系数", u"霍爾大於30A放電繫數", 8, 0, 1, 0, false, 0, 0, 100);
    row(160, "Auto Shutdown", u"自动关机", u"自動關機", 13, 0, 2, 0, false, 0, 0, 0);
    row(180, "Enable heating", u"启用加热", u"啟用加熱", 0, 3, 0, 0, false, 0, 0, 0);
    row(181, "Enable  Radiating", u"启用散热", u"啟用散熱", 0, 3, 0, 0, false, 0, 0, 0);
    row(182, "Enable Shutdown", u"启用关机", u"啟用關機", 0, 3, 0, 0, false, 0, 0, 0);
    row(183, "Enable Buzzer", u"启用蜂鸣", u"啟用蜂鳴", 0, 3, 0, 0, false, 0, 0, 0);
    row(184, " Enable Led", u"启用LED", u"啟用LED", 0, 3, 0, 0, false, 0, 0, 0);
    row(185, "Enable DFET", u"启用DFET", u"啟用DFET", 0, 3, 0, 0, false, 0, 0, 0);
    row(186, "Enable CFET", u"启用CFET", u"啟用CFET", 0, 3, 0, 0, false, 0, 0, 0);
    row(187, "Enable Charge limited current", u"启用充电限流", u"啟用充電限流", 0, 3, 0, 0, false, 0, 0, 0);
    row(200, "Enable Cell-OV", u"单体过压", u"單體過壓", 0, 3, 0, 0, false, 0, 0, 0);
    row(201, "Enable Cell-UV", u"单体欠压", u"單體欠壓", 0, 3, 0, 0, false, 0, 0, 0);
    row(202, "Enable Pack-OV", u"总压过压", u"總壓過壓", 0, 3, 0, 0, false, 0, 0, 0);
    row(203, "Enable Pack-UV", u"总压欠压", u"總壓欠壓", 0, 3, 0, 0, false, 0, 0, 0);
    row(204, "Enable Dsg-OC 1", u"放电过流-1", u"放電過流-1", 0, 3, 0, 0, false, 0, 0, 0);
    row(205, "Enable Chg-OC", u"充电过流", u"充電過流", 0, 3, 0, 0, false, 0, 0, 0);
    row(206, "Enable Chg-OT", u"充电高温", u"充電高溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(207, "Enable Chg-UT", u"充电低温", u"充電低溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(208, "Enable Dsg-OT", u"放电高温", u"放電高溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(209, "Enable Dsg-UT", u"放电低温", u"放電低溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(210, "Enable Env-OT", u"环境高温", u"環境高溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(211, "Enable Env-UT", u"环境低温", u"環境低溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(212, "Enable FET-OT", u"FET高温", u"FET高溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(213, "Enable FET-UT", u"FET低温", u"FET低溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(230, "Enable Cell-OVP", u"单体过压", u"單體過壓", 0, 3, 0, 0, false, 0, 0, 0);
    row(231, "Enable Cell-UVP", u"单体欠压", u"單體欠壓", 0, 3, 0, 0, false, 0, 0, 0);
    row(232, "Enable Pack-OVP", u"总压过压", u"總壓過壓", 0, 3, 0, 0, false, 0, 0, 0);
    row(233, "Enable Pack-UVP", u"总压欠压", u"總壓欠壓", 0, 3, 0, 0, false, 0, 0, 0);
    row(234, "Enable Dsg-OCP 1", u"放电过流-1", u"放電過流-1", 0, 3, 0, 0, false, 0, 0, 0);
    row(235, "Enable Chg-OCP", u"充电过流", u"充電過流", 0, 3, 0, 0, false, 0, 0, 0);
    row(236, "Enable Chg-OTP", u"充电高温", u"充電高溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(237, "Enable Chg-UTP", u"充电低温", u"充電低溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(238, "Enable Dsg-OTP", u"放电高温", u"放電高溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(239, "Enable Dsg-UTP", u"放电低温", u"放電低溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(240, "Enable Env-OTP", u"环境高温", u"環境高溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(241, "Enable Env-UTP", u"环境低温", u"環境低溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(242, "Enable FET-OTP", u"FET高温", u"FET高溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(243, "Enable FET-UTP", u"FET低温", u"FET低溫", 0, 3, 0, 0, false, 0, 0, 0);
    row(244, "Enable Dsg-OCP 2", u"放电过流-2", u"放電過流-2", 0, 3, 0, 0, false, 0, 0, 0);
}

void tst_ParameterInfo::entry()
{
    QFETCH(int, number);
    QFETCH(QString, english);
    QFETCH(QString, simplified);
    QFETCH(QString, traditional);
    QFETCH(int, unit);
    QFETCH(int, display);
    QFETCH(int, grid);
    QFETCH(int, decimals);
    QFETCH(bool, limited);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, defaultValue);

    RParameter set;
    info.InitParameter(2, set);
    const RParameterKind &k = set.Items[size_t(number)];
    QCOMPARE(k.Number, quint8(number));
    QCOMPARE(k.Names[Language::English], english);
    QCOMPARE(k.Names[Language::Simplified], simplified);
    QCOMPARE(k.Names[Language::Traditional], traditional);
    QVERIFY(k.Defined);
    QCOMPARE(k.UnitCode, quint8(unit));
    QCOMPARE(k.DisplayKind, quint8(display));
    QCOMPARE(k.GridLevel, qint8(grid));
    QCOMPARE(k.Decimals, quint8(decimals));
    QCOMPARE(k.Limited, limited);
    QCOMPARE(k.Minimum, whole(minimum));
    QCOMPARE(k.Maximum, whole(maximum));
    QCOMPARE(k.Default, whole(defaultValue));
    QCOMPARE(k.Value, Decimal4{});
    QCOMPARE(info.Catalogue()[size_t(number)], k);
}

void tst_ParameterInfo::freshSet()
{
    RParameter set;
    info.InitParameter(1, set);
    TParameterInfo::SetIntValue(23, 3600, set);
    TParameterInfo::SetIntValue(2, 7, set);

    // A fresh set starts over: values 0, only the entries defined.
    info.InitParameter(2, set);
    QCOMPARE(set.PackNo, quint8(2));
    int defined = 0;
    int gridRows = 0;
    for (size_t n = 0; n < set.Items.size(); ++n) {
        const RParameterKind &k = set.Items[n];
        QCOMPARE(k.Value, Decimal4{});
        if (k.Defined) {
            ++defined;
            gridRows += k.GridLevel > 0 ? 1 : 0;
        } else {
            QVERIFY2(k == RParameterKind{}, qPrintable(QString::number(n)));
        }
    }
    QCOMPARE(defined, TParameterInfo::EntryCount);
    QCOMPARE(gridRows, 55);
    for (quint8 n : {150, 151, 152, 153})
        QCOMPARE(set.Items[n].Default, whole(100));
}

void tst_ParameterInfo::getAndSet_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<Decimal4>("written");
    QTest::addColumn<Decimal4>("read");
    QTest::newRow("entry 23") << 23 << whole(7) << whole(7);
    QTest::newRow("entry 13, two places") << 13 << raw(2500) << raw(2500);
    QTest::newRow("no entry 2") << 2 << whole(7) << Decimal4{};
    QTest::newRow("no entry 25") << 25 << whole(3600) << Decimal4{};
    QTest::newRow("no entry 140") << 140 << whole(1) << Decimal4{};
    QTest::newRow("entry 0") << 0 << whole(5) << whole(5);
    QTest::newRow("entry 244") << 244 << whole(1) << whole(1);
}

void tst_ParameterInfo::getAndSet()
{
    QFETCH(int, number);
    QFETCH(Decimal4, written);
    QFETCH(Decimal4, read);
    RParameter set;
    info.InitParameter(1, set);
    TParameterInfo::SetValue(quint8(number), set, written);
    // The setter writes the slot of that number even without an entry ...
    QCOMPARE(set.Items[size_t(number)].Value, written);
    // ... but the getters see only entries.
    QCOMPARE(TParameterInfo::GetValue(quint8(number), set), read);
    QCOMPARE(TParameterInfo::GetIntValue(quint8(number), set), qint32(read.Round()));
    // The catalogue itself is not touched by a set's values.
    QCOMPARE(info.Catalogue()[size_t(number)].Value, Decimal4{});
}

void tst_ParameterInfo::setterWith255ChangesNothing()
{
    RParameter set;
    info.InitParameter(1, set);
    const RParameter before = set;
    TParameterInfo::SetIntValue(255, 7, set);
    TParameterInfo::SetValue(255, set, whole(7));
    TParameterInfo::SetSwitch(255, true, set);
    QVERIFY(set == before);
    QCOMPARE(TParameterInfo::GetIntValue(255, set), 0);
    QVERIFY(TParameterInfo::GetName(255, Language::English, set).isEmpty());
    QCOMPARE(TParameterInfo::FindKind(255, set), RParameterKind{});
}

void tst_ParameterInfo::names()
{
    RParameter set;
    info.InitParameter(1, set);
    QCOMPARE(TParameterInfo::GetName(184, Language::English, set), QStringLiteral(" Enable Led"));
    QCOMPARE(TParameterInfo::GetName(181, Language::English, set), QStringLiteral("Enable  Radiating"));
    QCOMPARE(TParameterInfo::GetName(32, Language::English, set), QStringLiteral("Cell low voltage alarm "));
    QCOMPARE(TParameterInfo::GetName(121, Language::Simplified, set), QStringLiteral("放电过流保护恢复-1"));
    QVERIFY(!TParameterInfo::GetName(121, Language::English, set).isEmpty());
    QVERIFY(TParameterInfo::GetName(2, Language::Simplified, set).isEmpty());
    QVERIFY(TParameterInfo::GetName(1, 3, set).isEmpty());
    QVERIFY(TParameterInfo::GetName(1, -1, set).isEmpty());
    // Entry 0 is defined, with empty names.
    QVERIFY(TParameterInfo::FindKind(0, set).Defined);
    QVERIFY(TParameterInfo::GetName(0, Language::English, set).isEmpty());
}

void tst_ParameterInfo::intValueRounding_data()
{
    QTest::addColumn<Decimal4>("value");
    QTest::addColumn<qint32>("whole");
    QTest::newRow("3650.5") << raw(36505000) << qint32(3651);
    QTest::newRow("-2.5") << raw(-25000) << qint32(-3);
    QTest::newRow("2.4999") << raw(24999) << qint32(2);
    QTest::newRow("beyond 32 bits") << whole(5000000000) << std::numeric_limits<qint32>::max();
    QTest::newRow("below 32 bits") << whole(-5000000000) << std::numeric_limits<qint32>::min();
}

void tst_ParameterInfo::intValueRounding()
{
    QFETCH(Decimal4, value);
    QFETCH(qint32, whole);
    RParameter set;
    info.InitParameter(1, set);
    TParameterInfo::SetValue(30, set, value);
    QCOMPARE(TParameterInfo::GetIntValue(30, set), whole);
}

void tst_ParameterInfo::isSwitchOn_data()
{
    QTest::addColumn<Decimal4>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("0") << Decimal4{} << false;
    QTest::newRow("-1") << whole(-1) << false;
    QTest::newRow("0.0001") << raw(1) << true;
    QTest::newRow("1") << whole(1) << true;
}

void tst_ParameterInfo::isSwitchOn()
{
    QFETCH(Decimal4, value);
    QFETCH(bool, on);
    RParameter set;
    info.InitParameter(1, set);
    TParameterInfo::SetValue(180, set, value);
    QCOMPARE(TParameterInfo::IsSwitchOn(180, set), on);
    TParameterInfo::SetSwitch(180, on, set);
    QCOMPARE(TParameterInfo::GetValue(180, set), whole(on ? 1 : 0));
}

void tst_ParameterInfo::isInRange_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<Decimal4>("value");
    QTest::addColumn<bool>("inRange");
    QTest::newRow("entry 1, 0") << 1 << whole(0) << false;
    QTest::newRow("entry 1, 1") << 1 << whole(1) << true;
    QTest::newRow("entry 1, 2") << 1 << whole(2) << true;
    QTest::newRow("entry 1, 2.0001") << 1 << raw(20001) << false;
    QTest::newRow("entry 1, 3") << 1 << whole(3) << false;
    QTest::newRow("entry 11, 256") << 11 << whole(256) << true;
    QTest::newRow("entry 11, 257") << 11 << whole(257) << false;
    QTest::newRow("no entry 2, any value") << 2 << whole(-9) << true;
    // Limits 0..0 of an entry without limits: callers check Limited first.
    QTest::newRow("entry 12 without limits, 5") << 12 << whole(5) << false;
}

void tst_ParameterInfo::isInRange()
{
    QFETCH(int, number);
    QFETCH(Decimal4, value);
    QFETCH(bool, inRange);
    RParameter set;
    info.InitParameter(1, set);
    TParameterInfo::SetValue(quint8(number), set, value);
    QCOMPARE(TParameterInfo::IsInRange(set.Items[size_t(number)]), inRange);
}

void tst_ParameterInfo::formatValue_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<Decimal4>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole 36.5") << 0 << 0 << raw(365000) << "37";
    QTest::newRow("whole ignores decimals") << 0 << 3 << raw(365000) << "37";
    QTest::newRow("whole 3650.5") << 0 << 0 << raw(36505000) << "3651";
    QTest::newRow("decimal 0 places") << 1 << 0 << raw(365000) << "37";
    QTest::newRow("decimal 1 place") << 1 << 1 << raw(365000) << "36.5";
    QTest::newRow("decimal 2 places") << 1 << 2 << raw(365000) << "36.50";
    QTest::newRow("decimal 3 places") << 1 << 3 << raw(365000) << "36.500";
    QTest::newRow("decimal 0.25") << 1 << 2 << raw(2500) << "0.25";
    QTest::newRow("negative keeps its sign") << 1 << 1 << whole(-5) << "-5.0";
    QTest::newRow("decimal 4 places") << 1 << 4 << raw(365000) << "";
    QTest::newRow("switch") << 3 << 0 << whole(1) << "";
    QTest::newRow("kind 2") << 2 << 0 << whole(1) << "";
}

void tst_ParameterInfo::formatValue()
{
    QFETCH(int, kind);
    QFETCH(int, decimals);
    QFETCH(Decimal4, value);
    QFETCH(QString, text);
    QCOMPARE(TParameterInfo::FormatValue(quint8(kind), quint8(decimals), value), text);
}

QTEST_GUILESS_MAIN(tst_ParameterInfo)
#include "tst_ParameterInfo.moc"
