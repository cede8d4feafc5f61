// The parameter catalogue: which entries it holds, what holds for every
// entry, a few entries letter for letter; the value operations on a
// parameter set, limits and formatting.

#include "core/ParameterInfo.h"
#include "model/TextIds.h"

#include <QtTest>

#include <algorithm>
#include <limits>

namespace {

// A whole number as a Decimal4.
Decimal4 whole(qint64 v) { return Decimal4::FromInt(v); }

// A Decimal4 from its raw count of ten-thousandths, so raw(2500) is 0.25.
Decimal4 raw(qint64 tenThousandths) { return Decimal4::FromRaw(tenThousandths); }

} // namespace

// QCOMPARE prints a mismatched Decimal4 through this function, as its value with four places.
char *toString(const Decimal4 &value) { return QTest::toString(value.Format(4)); }

class tst_ParameterInfo : public QObject
{
    Q_OBJECT

private slots:
    void entry_data();
    void entry();
    void numbers();
    void everyEntryIsConsistent();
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
    // The catalogue object; each test fills its own parameter sets from it with InitParameter.
    TParameterInfo info;
};

// Checks a handful of catalogue entries field by field. The Chinese names come in as UTF-16
// literals.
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

    // Adds one row, named after the entry number.
    const auto row = [](int number, const char *english, const char16_t *simplified, const char16_t *traditional,
                        int unit, int display, int grid, int decimals, bool limited, int minimum, int maximum,
                        int defaultValue) {
        QTest::addRow("%d", number) << number << QString::fromLatin1(english) << QString::fromUtf16(simplified)
                                    << QString::fromUtf16(traditional) << unit << display << grid << decimals << limited
                                    << minimum << maximum << defaultValue;
    };
    // A few entries letter for letter, one of each kind and the odd ones (stray
    // spaces, limits, a default, the blank entry 0); the invariants below
    // cover the rest.
    // number, English, simplified, traditional, unit, display (0 whole, 1 decimal,
    // 3 switch), grid level, decimals, limited, minimum, maximum, default
    row(0, "", u"", u"", 0, 0, 0, 0, false, 0, 0, 0);
    // Entry 1 is limited to 1 through 2, and isInRange_data checks both ends.
    row(1, "RS485 address", u"RS485地址", u"RS485地址", 0, 0, 1, 0, true, 1, 2, 0);
    row(11, "Battery node number", u"电池节数", u"電池節數", 0, 0, 1, 0, true, 1, 256, 0);
    row(13, "Sampling resistance", u"采样电阻", u"采樣電阻", 10, 1, 1, 2, false, 0, 0, 0);
    // The trailing space in the English name belongs to the entry, and names() checks it as well.
    row(32, "Cell low voltage alarm ", u"单节低压报警", u"單節低壓報警", 2, 0, 2, 0, false, 0, 0, 0);
    row(51, "Environment high temperature alarm", u"环境高温报警", u"環境高溫報警", 7, 1, 1, 0, false, 0, 0, 0);
    // Entry 150 has default 100 and no limits; freshSet checks the same default on entries 150 to
    // 153.
    row(150, "Hall charge factor less than 30A", u"霍尔小于30A充电系数", u"霍爾小於30A充電繫數", 8, 0, 1, 0, false, 0,
        0, 100);
    row(160, "Auto Shutdown", u"自动关机", u"自動關機", 13, 0, 2, 0, false, 0, 0, 0);
    row(184, " Enable Led", u"启用LED", u"啟用LED", 0, 3, 0, 0, false, 0, 0, 0);
    row(244, "Enable Dsg-OCP 2", u"放电过流-2", u"放電過流-2", 0, 3, 0, 0, false, 0, 0, 0);
}

// Checks each expected field on a set filled for pack 2, where Items is indexed by parameter
// number. It then compares the whole set entry with the catalogue's entry, so InitParameter must
// copy every field.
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
    // A freshly filled set holds value zero.
    QCOMPARE(k.Value, Decimal4{});
    QCOMPARE(info.Catalogue()[size_t(number)], k);
}

// Which slots hold an entry: the numbers the controller knows.
void tst_ParameterInfo::numbers()
{
    // The 94 numbers listed here; the size check below ties EntryCount to this list too.
    const QList<int> expected{0,   1,   11,  12,  13,  20,  23,  24,  30,  31,  32,  33,  35,  36,  37,  38,
                              51,  52,  55,  56,  57,  58,  60,  61,  70,  71,  72,  73,  74,  75,  80,  81,
                              82,  83,  84,  85,  99,  100, 101, 102, 110, 111, 112, 113, 114, 115, 120, 121,
                              122, 123, 124, 125, 150, 151, 152, 153, 160, 180, 181, 182, 183, 184, 185, 186,
                              187, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 230,
                              231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244};
    QList<int> defined;
    // Collects the defined slots in ascending order, so the comparison also fixes their order.
    for (size_t n = 0; n < info.Catalogue().size(); ++n) {
        if (info.Catalogue()[n].Defined)
            defined << int(n);
    }
    QCOMPARE(defined, expected);
    QCOMPARE(defined.size(), TParameterInfo::EntryCount);
}

// What holds for every entry, whatever its values: each sits in the slot of
// its number, has a name in every language, a unit with a text, a display the
// grid and the files know, and limits that make sense.
void tst_ParameterInfo::everyEntryIsConsistent()
{
    // True when the text has at least one Han character; used to tell the Chinese names from the
    // English one.
    const auto hasHan = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
    };
    for (size_t n = 0; n < info.Catalogue().size(); ++n) {
        const RParameterKind &k = info.Catalogue()[n];
        const QByteArray place = "parameter " + QByteArray::number(qulonglong(n));
        const char *where = place.constData();
        if (!k.Defined) {
            // A slot without an entry must equal a default-constructed kind in every field.
            QVERIFY2(k == RParameterKind{}, where);
            continue;
        }
        QVERIFY2(k.Number == n, where); // numbers are unique
        QVERIFY2(k.Value == Decimal4{}, where);
        if (n != 0) { // entry 0 is the blank one
            for (const QString &name : k.Names)
                QVERIFY2(!name.trimmed().isEmpty(), where);
            // Both Chinese names need a Han character and the English one must have none, which
            // catches names swapped between languages.
            QVERIFY2(hasHan(k.Names[Language::Simplified]), where);
            QVERIFY2(hasHan(k.Names[Language::Traditional]), where);
            QVERIFY2(!hasHan(k.Names[Language::English]), where);
        }
        // Unit code 0 means no unit; any other code must appear exactly once in UnitCodesWithText.
        QVERIFY2(k.UnitCode == 0 || std::count(UnitCodesWithText.begin(), UnitCodesWithText.end(), k.UnitCode) == 1,
                 where);
        QVERIFY2(k.GridLevel >= 0 && k.GridLevel <= 3, where);
        switch (k.DisplayKind) {
        case ParameterDisplay::Whole: QVERIFY2(k.Decimals == 0, where); break;
        case ParameterDisplay::Decimal:
            QVERIFY2(k.Decimals <= 3, where); // what FormatValue shows
            // A decimal entry must sit on the grid, at a level above 0.
            QVERIFY2(k.GridLevel > 0, where);
            // FormatValue returns empty text for an unsupported kind or number of places, so a
            // non-empty default confirms this entry formats.
            QVERIFY2(!TParameterInfo::FormatValue(k.DisplayKind, k.Decimals, k.Default).isEmpty(), where);
            break;
        case ParameterDisplay::Switch:
            // A switch has no grid row, unit, places or limits, and its default is 0 or 1.
            QVERIFY2(k.GridLevel == 0 && k.UnitCode == 0 && k.Decimals == 0 && !k.Limited, where);
            QVERIFY2(k.Default == whole(0) || k.Default == whole(1), where);
            break;
        // Display kind 2, or any value other than the three above, fails the test.
        default: QFAIL(qPrintable(QStringLiteral("%1 has an unknown display kind").arg(n)));
        }
        if (k.Limited) {
            QVERIFY2(k.Minimum <= k.Maximum, where);
            // Inside the range, or 0 where the controller states no default.
            QVERIFY2(k.Default == Decimal4{} || (k.Minimum <= k.Default && k.Default <= k.Maximum), where);
        } else {
            // Without limits both bounds must stay zero. This is why IsInRange rejects 5 for entry
            // 12 in isInRange_data.
            QVERIFY2(k.Minimum == Decimal4{} && k.Maximum == Decimal4{}, where);
        }
    }
}

// Writes values into pack 1's set, including slot 2, which has no entry. It then refills the set
// for pack 2 and expects every value back at zero and every slot without an entry back to its
// default. So InitParameter has to reset the whole set, not only the defined slots.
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
    // 55 entries have a grid level above 0.
    QCOMPARE(gridRows, 55);
    for (quint8 n : {150, 151, 152, 153})
        QCOMPARE(set.Items[n].Default, whole(100));
}

// Slots 2, 25 and 140 have no entry, so reads there give zero whatever was written. Entries 0 and
// 244, at both ends of the catalogue, read back normally.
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
    // GetIntValue is the value rounded to a whole number, so the 0.25 written to entry 13 reads
    // back as 0.
    QCOMPARE(TParameterInfo::GetIntValue(quint8(number), set), qint32(read.Round()));
    // The catalogue itself is not touched by a set's values.
    QCOMPARE(info.Catalogue()[size_t(number)].Value, Decimal4{});
}

// Number 255 leaves the set unchanged through all three setters. The getters give 0, an empty name
// and a default-constructed kind.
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

// Names come back exactly as catalogued, stray spaces included: a leading space on 184, a double
// space on 181 and a trailing space on 32.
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
    // Language indexes 3 and -1 are out of range and give an empty name.
    QVERIFY(TParameterInfo::GetName(1, 3, set).isEmpty());
    QVERIFY(TParameterInfo::GetName(1, -1, set).isEmpty());
    // Entry 0 is defined, with empty names.
    QVERIFY(TParameterInfo::FindKind(0, set).Defined);
    QVERIFY(TParameterInfo::GetName(0, Language::English, set).isEmpty());
}

// GetIntValue rounds half away from zero and clamps to qint32, so 5000000000 gives 2147483647.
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
    // Entry 30 is defined, so the getter reads back what the setter stored.
    TParameterInfo::SetValue(30, set, value);
    QCOMPARE(TParameterInfo::GetIntValue(30, set), whole);
}

// A switch counts as on only for a value above zero: -1 is off and 0.0001 is on.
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
    // SetSwitch stores exactly 1 or 0, whatever value the slot held before.
    TParameterInfo::SetSwitch(180, on, set);
    QCOMPARE(TParameterInfo::GetValue(180, set), whole(on ? 1 : 0));
}

// Entry 1 accepts 1 through 2 inclusive, compared at full precision, so 2.0001 is out of range.
// Entry 11 accepts values up to 256.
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
    // A slot without an entry counts as in range for any value.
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
    // IsInRange takes the kind itself, so it reads the value and the limits stored in that one
    // slot.
    QCOMPARE(TParameterInfo::IsInRange(set.Items[size_t(number)]), inRange);
}

// Kind 0 rounds to a whole number and ignores the places. Kind 1 shows 0 to 3 places with
// half-away-from-zero rounding. Four places, the switch kind 3 and kind 2 all give empty text.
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
