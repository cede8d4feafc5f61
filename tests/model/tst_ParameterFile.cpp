// Parameter files: a whole set survives a save and a load, the exact lines
// written, and loading lines good and bad, where a bad line names itself and
// keeps what the lines before it stored.

#include "model/ParameterFile.h"
#include "core/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/ValueRange.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// parse dereferences the optional that Decimal4::Parse returns, so it must only be given text that
// Parse accepts. Every literal in these tests is a plain decimal.
Decimal4 parse(const char *text) { return *Decimal4::Parse(QString::fromLatin1(text)); }

// "11=16 1=2.5": the values every slot must hold; slots not named hold 0.
void compareValues(const RParameter &set, const QString &expected)
{
    // want starts with every slot at zero, so a slot the expected string does not name must read
    // back as 0. An empty string therefore demands an all-zero set.
    std::array<Decimal4, ParameterSlots> want{};
    for (const QString &pair : expected.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(u'=');
        // Each pair is split at '=': the left part is the slot index and the right part is the
        // decimal. For example, "11=16" puts 16 into want[11].
        want[size_t(parts[0].toInt())] = *Decimal4::Parse(parts[1]);
    }
    // Every slot is checked, not only the named ones, so a read that also touched some other slot
    // fails here. The message shows both values with four places.
    for (int n = 0; n < ParameterSlots; ++n) {
        QVERIFY2(set.Items[size_t(n)].Value == want[size_t(n)],
                 qPrintable(QStringLiteral("slot %1 holds %2, expected %3")
                                .arg(n)
                                .arg(set.Items[size_t(n)].Value.Format(4), want[size_t(n)].Format(4))));
    }
}

} // namespace

// All test functions share one temporary folder, one TParameterInfo that builds fresh sets, and
// one TTextOper that fixes the language header() reads in. Each test writes under its own file
// name in that folder.
class tst_ParameterFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip();
    void lines_data();
    void lines();
    void read_data();
    void read();
    void linesHeld();
    void missingFile();
    void missingFolder();

private:
    RParameter freshSet();
    QString header() const;

    QTemporaryDir dir;
    TParameterInfo info;
    TTextOper texts;
};

// This runs once before any test. Without a valid folder, every dir.filePath below would point
// nowhere.
void tst_ParameterFile::initTestCase()
{
    QVERIFY(dir.isValid());
    // Because the language is English here, header() yields English titles. The lines test expects
    // that header whatever language it passes to WriteParameterFile.
    texts.SetLanguage(Language::English);
}

// Every test starts from this same set. The read rows expect an empty file to leave all slots at
// 0, so a fresh set holds 0 in every slot.
RParameter tst_ParameterFile::freshSet()
{
    RParameter set;
    info.InitParameter(1, set);
    return set;
}

// The expected first line is built from the consecutive text ids ParamColumnNumber through
// ParamColumnName, joined by bare commas.
QString tst_ParameterFile::header() const
{
    QStringList titles;
    for (quint16 id = TextId::ParamColumnNumber; id <= TextId::ParamColumnName; ++id)
        titles << texts.GetText(id);
    return titles.join(u',');
}

// Every slot of a fresh set with changed values (whole, decimal, negative,
// four places, undefined slot) comes back as it went out.
void tst_ParameterFile::roundTrip()
{
    RParameter set = freshSet();
    qint64 i = 0;
    // Only defined slots get a generated value. The SetValue calls below then overwrite three
    // slots, whatever the loop gave them.
    for (RParameterKind &kind : set.Items) {
        if (!kind.Defined)
            continue;
        // Three places; within what the slot's field carries when it has one.
        const std::optional<RValueRange> range = ValueRange::Allowed(kind, false);
        // Raw units are ten-thousandths, and multiplying by ten keeps the fourth place zero. For
        // example, i=1 gives 7919 - 100000 = -92081, times 10 is -920810, which is -92.081. Values
        // span -100.000 to 99.999.
        kind.Value = Decimal4::FromRaw((++i * 7919 % 200000 - 100000) * 10);
        // If the slot's field has a range that the value falls outside, a flag-like range (maximum
        // 1) gets 0 or 1 in turn. Any other range gets i*7919 % 2000 * 10, a value from 0.000 to
        // 1.999; for i=1 that is 19190 raw, which is 1.919.
        if (range && !range->Contains(kind.Value))
            kind.Value = range->Maximum == Decimal4::FromInt(1) ? Decimal4::FromInt(i % 2)
                                                                : Decimal4::FromRaw(i * 7919 % 2000 * 10);
    }
    TParameterInfo::SetValue(13, set, parse("3.65"));
    TParameterInfo::SetValue(51, set, parse("-20"));
    TParameterInfo::SetValue(0, set, parse("3650"));

    const QString path = dir.filePath(QStringLiteral("round.prt"));
    // An empty string means the write succeeded; any text is the error.
    QCOMPARE(WriteParameterFile(set, path, Language::Simplified), QString());
    // Reading into a fresh set rather than the written one means the equality below can only come
    // from the file.
    RParameter back = freshSet();
    QCOMPARE(ReadParameterFile(back, path), QString());
    // The whole set is compared, every field of every slot, not just the values.
    QCOMPARE(back, set);

    // Three places only: a fourth is rounded on the way out.
    TParameterInfo::SetValue(13, set, parse("0.0005"));
    QCOMPARE(WriteParameterFile(set, path, Language::Simplified), QString());
    QCOMPARE(ReadParameterFile(back, path), QString());
    // The three-place output rounds 0.0005 up to 0.001, so a half in the fourth place goes up.
    QCOMPARE(back.Items[13].Value, parse("0.001"));
}

void tst_ParameterFile::lines_data()
{
    // The language is stored as an int so that a value outside the enumeration, such as 7, can be
    // passed.
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("expected");

    // Slots 1, 11 and 13 defined; 11 holds 16, 13 holds 3.65 with a minimum of -20.
    QTest::newRow("simplified") << int(Language::Simplified)
                                << QStringList{"001,0.000,,1.000,2.000,RS485地址", "011,16.000,,1.000,256.000,电池节数",
                                               "013,3.650,mΩ,-20.000,0.000,采样电阻"};
    QTest::newRow("english") << int(Language::English)
                             << QStringList{"001,0.000,,1.000,2.000,RS485 address",
                                            "011,16.000,,1.000,256.000,Battery node number",
                                            "013,3.650,mΩ,-20.000,0.000,Sampling resistance"};
    QTest::newRow("traditional") << int(Language::Traditional)
                                 << QStringList{"001,0.000,,1.000,2.000,RS485地址",
                                                "011,16.000,,1.000,256.000,電池節數",
                                                "013,3.650,mΩ,-20.000,0.000,采樣電阻"};
    // Language 7 writes the same names as Simplified, so an unknown language falls back to the
    // simplified texts.
    QTest::newRow("unknown language") << 7
                                      << QStringList{"001,0.000,,1.000,2.000,RS485地址",
                                                     "011,16.000,,1.000,256.000,电池节数",
                                                     "013,3.650,mΩ,-20.000,0.000,采样电阻"};
}

// The exact bytes: header of the current language, one CR LF line per
// defined slot in slot order, no byte-order mark.
void tst_ParameterFile::lines()
{
    QFETCH(int, language);
    QFETCH(QStringList, expected);

    RParameter set = freshSet();
    // Defined is chosen by each slot's Number, so exactly three data lines are written, in slot
    // order.
    for (RParameterKind &kind : set.Items)
        kind.Defined = kind.Number == 1 || kind.Number == 11 || kind.Number == 13;
    TParameterInfo::SetValue(11, set, parse("16"));
    TParameterInfo::SetValue(13, set, parse("3.65"));
    // Minimum is set directly on the item. The -20.000 in the expected line shows that the minimum
    // column comes from the set itself.
    set.Items[13].Minimum = parse("-20");

    const QString path = dir.filePath(QStringLiteral("lines.prt"));
    QCOMPARE(WriteParameterFile(set, path, language), QString());
    // Splitting on CR LF leaves an empty last element when the file ends in CR LF. A byte-order
    // mark would stick to the header and fail the compare.
    const QStringList written = QString::fromUtf8(TestFiles::ReadBytes(path)).split(QStringLiteral("\r\n"));
    QCOMPARE(written, QStringList{header()} + expected + QStringList{QString()});
}

void tst_ParameterFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");  // the start of the error text; empty: none
    QTest::addColumn<QString>("values"); // what the set holds afterwards

    // The header text is never checked on read; the first line is skipped whatever it says, as the
    // "h" line in linesHeld shows.
    const QByteArray head = "No.,Value,Unit,Minimum,Maximum,Name\r\n";
    QTest::newRow("empty file") << QByteArray() << ""
                                << "";
    QTest::newRow("header only") << head << ""
                                 << "";
    // Only the first two fields are used. A third field onwards can hold anything, even text that
    // is not a number.
    QTest::newRow("other fields ignored") << head + "011,16.000,V,ignored,x,whatever name\r\n"
                                          << ""
                                          << "11=16";
    // The last line is read even without a line end.
    QTest::newRow("two fields") << head + "011,16"
                                << ""
                                << "11=16";
    // Blanks around a field are trimmed, and the trailing empty field after the value is ignored.
    QTest::newRow("blanks around fields") << head + " 51 , -1.5 ,\r\n"
                                          << ""
                                          << "51=-1.5";
    // On reading, four places survive, although a write keeps only three.
    QTest::newRow("four places") << head + "013,0.0125\r\n"
                                 << ""
                                 << "13=0.0125";
    QTest::newRow("undefined slot") << head + "002,7\r\n"
                                    << ""
                                    << "2=7";
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + head + "001,2.000\r\n"
                                     << ""
                                     << "1=2";
    QTest::newRow("blank lines") << head + "\r\n001,2.000\r\n   \r\n011,3\r\n\r\n\r\n"
                                 << ""
                                 << "1=2 11=3";
    QTest::newRow("LF ends") << head.chopped(2) + "\n001,2\n011,3\n"
                             << ""
                             << "1=2 11=3";
    QTest::newRow("CR ends") << head.chopped(2) + "\r001,2\r011,3\r"
                             << ""
                             << "1=2 11=3";
    // A repeated number overwrites the earlier value, so the last occurrence is kept.
    QTest::newRow("later line wins") << head + "001,2\r\n001,1\r\n"
                                     << ""
                                     << "1=1";
    // Numbers 300, 255, -1 and one too big for any integer are passed over without an error, and
    // reading continues. 254 is the highest number that is stored.
    QTest::newRow("numbers outside the slots skipped")
        << head + "300,5\r\n255,5\r\n-1,5\r\n99999999999999999999,5\r\n254,5\r\n011,3\r\n"
        << ""
        << "254=5 11=3";
    QTest::newRow("bad number") << head + "001,2.000\r\nabc,1.000\r\n011,3\r\n"
                                << "Line 3: 'abc'"
                                << "1=2";
    QTest::newRow("empty number") << head + "001,2.000\r\n,1.000\r\n"
                                  << "Line 3:"
                                  << "1=2";
    // A number with a fraction is refused and quoted, just like text.
    QTest::newRow("decimal number") << head + "1.5,2\r\n"
                                    << "Line 2: '1.5'"
                                    << "";
    QTest::newRow("bad value") << head + "001,2.000\r\n011,1,5\r\n\r\n013,x\r\n023,4\r\n"
                               << "Line 5: 'x'"
                               << "1=2 11=1";
    QTest::newRow("empty value") << head + "011,\r\n"
                                 << "Line 2:"
                                 << "";
    // A value its field cannot carry would be sent cut to its low bits.
    QTest::newRow("beyond a word") << head + "001,2\r\n030,70000\r\n011,3\r\n"
                                   << "Line 3: 70000: "
                                   << "1=2";
    QTest::newRow("negative in a word") << head + "031,-5\r\n"
                                        << "Line 2: -5: "
                                        << "";
    QTest::newRow("below the temperature offset") << head + "099,-100\r\n"
                                                  << "Line 2: -100: "
                                                  << "";
    QTest::newRow("cells beyond a byte") << head + "011,256\r\n"
                                         << "Line 2: 256: "
                                         << "";
    // 655.35 is 65535 hundredths, the largest a 16-bit word holds, so 655.36 is one hundredth too
    // many.
    QTest::newRow("hundredths beyond a word") << head + "013,655.36\r\n"
                                              << "Line 2: 655.36: "
                                              << "";
    // Each limit itself is accepted: -40 and 215 for slots 99 and 100, 65535 for slot 30, and
    // 655.35 for slot 13.
    QTest::newRow("field ends") << head + "099,-40\r\n100,215\r\n030,65535\r\n013,655.35\r\n"
                                << ""
                                << "99=-40 100=215 30=65535 13=655.35";
    // A line with one field is an error, unlike a blank line.
    QTest::newRow("too few fields") << head + "001,2.000\r\n011\r\n013,4\r\n"
                                    << "Line 3: fewer than two fields"
                                    << "1=2";
}

void tst_ParameterFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(QString, values);

    const QString path = dir.filePath(QStringLiteral("read.prt"));
    // The bytes are written raw, so the byte-order mark, line ends and missing final line end
    // reach the reader exactly as given.
    TestFiles::WriteBytes(path, content);
    RParameter set = freshSet();
    const QString result = ReadParameterFile(set, path);
    // Only the start of the error is compared, so the text after the quoted field can change
    // freely. The values are still compared in every row, which proves that a failing read keeps
    // what earlier lines stored.
    if (error.isEmpty())
        QCOMPARE(result, QString());
    else
        QVERIFY2(result.startsWith(error), qPrintable(result));
    compareValues(set, values);
}

void tst_ParameterFile::linesHeld()
{
    const QString path = dir.filePath(QStringLiteral("lines-held.prt"));
    TestFiles::WriteBytes(path, "h\r\n011,16\r\n001,2\r\n300,1\r\n011,15\r\n");
    RParameter set = freshSet();
    RParameterLines lines;
    QCOMPARE(ReadParameterFile(set, path, &lines), QString());
    QCOMPARE(lines.Numbers, (QList<quint8>{11, 1, 11}));
    QVERIFY(!lines.OutOfRange);

    // A value slot 30 cannot carry fails the read and sets OutOfRange. Numbers still lists the
    // line stored before it.
    TestFiles::WriteBytes(path, "h\r\n011,16\r\n030,-1\r\n");
    RParameterLines refused;
    QVERIFY(!ReadParameterFile(set, path, &refused).isEmpty());
    QCOMPARE(refused.Numbers, QList<quint8>{11});
    QVERIFY(refused.OutOfRange);
    TestFiles::WriteBytes(path, "h\r\n011,x\r\n");
    RParameterLines malformed;
    // Text that is not a number fails without OutOfRange, so the flag marks only range refusals.
    QVERIFY(!ReadParameterFile(set, path, &malformed).isEmpty());
    QVERIFY(!malformed.OutOfRange);
}

void tst_ParameterFile::missingFile()
{
    RParameter set = freshSet();
    const RParameter before = set;
    // The error text names the file. Comparing with before shows that a file that cannot be opened
    // changes no slot.
    const QString result = ReadParameterFile(set, dir.filePath(QStringLiteral("absent.prt")));
    QVERIFY2(result.contains(QStringLiteral("absent.prt")), qPrintable(result));
    QCOMPARE(set, before);
}

void tst_ParameterFile::missingFolder()
{
    const QString path = dir.filePath(QStringLiteral("no/such/folder/out.prt"));
    // The folders are not created. The write fails naming the file, and no file appears.
    const QString result = WriteParameterFile(freshSet(), path, Language::English);
    QVERIFY2(result.contains(QStringLiteral("out.prt")), qPrintable(result));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(tst_ParameterFile)
#include "tst_ParameterFile.moc"
