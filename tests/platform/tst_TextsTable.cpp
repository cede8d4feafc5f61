// Reading text data files, and the library built from them: the shipped
// files read cleanly, translators' slips are reported and skipped, long texts
// are cut on character boundaries when they are handed out.

#include "platform/TextsLibrary.h"
#include "platform/TextsTable.h"

#include <QFile>
#include <QtTest>

#include <array>

namespace {

// The buffer starts all NUL and the result is read only up to the first NUL, so a Copy that writes
// nothing gives an empty text.
QByteArray lookUp(const TTextsLibrary &library, TTextsTable::Section section, quint32 number, qsizetype bufferSize)
{
    QByteArray buffer(bufferSize, '\0');
    library.Copy(section, number, buffer.data(), bufferSize);
    return QByteArray(buffer.constData());
}

} // namespace

class tst_TextsTable : public QObject
{
    Q_OBJECT

private slots:
    void shippedFilesReadCleanly_data();
    void shippedFilesReadCleanly();
    void shippedFilesHoldTheSameNumbers();
    void readsSectionsAndNumbers();
    void slipsAreReportedAndSkipped_data();
    void slipsAreReportedAndSkipped();
    void longTextsAreCutWhenHandedOut();
    void languageKindsOutOfRangeAreIgnored();
};

void tst_TextsTable::shippedFilesReadCleanly_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("simplified") << int(TTextsLibrary::Simplified);
    QTest::newRow("english") << int(TTextsLibrary::English);
    QTest::newRow("traditional") << int(TTextsLibrary::Traditional);
}

void tst_TextsTable::shippedFilesReadCleanly()
{
    QFETCH(int, kind);
    QFile file(TTextsLibrary::ResourcePath(kind));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const TTextsTable table = TTextsTable::Parse(file.readAll());
    // On failure every issue is printed, one per line.
    QVERIFY2(table.Issues().isEmpty(), qPrintable(table.Issues().join(QLatin1Char('\n'))));
    // Guards against a file that reads without issues but has lost most of its texts.
    QVERIFY(table.Numbers(TTextsTable::Language).size() > 150);
    QVERIFY(table.Find(TTextsTable::Error, 0x42).has_value()); // the default answers
}

void tst_TextsTable::shippedFilesHoldTheSameNumbers()
{
    // One table per language, indexed by the language kind.
    const std::array<TTextsTable, TTextsLibrary::LanguageCount> tables = TTextsLibrary::LoadBuiltInTables();
    for (int section = 0; section < TTextsTable::SectionCount; ++section) {
        const auto s = TTextsTable::Section(section);
        // QList comparison is element by element, so a number present in only one language, or
        // listed in another order, fails here.
        QCOMPARE(tables[TTextsLibrary::English].Numbers(s), tables[TTextsLibrary::Simplified].Numbers(s));
        QCOMPARE(tables[TTextsLibrary::Traditional].Numbers(s), tables[TTextsLibrary::Simplified].Numbers(s));
    }
}

void tst_TextsTable::readsSectionsAndNumbers()
{
    // Shows what Parse accepts: CRLF and LF endings, comment and blank lines, section names in any
    // case, decimal and 0x numbers, a last line without a newline, and a separator of one tab or
    // one space after which the rest of the line is the text as is.
    const TTextsTable table = TTextsTable::Parse("# note\r\n"
                                                 "\r\n"
                                                 "[language]\r\n"
                                                 "13568\tInformation\r\n"
                                                 "13569    OK with spaces\n"
                                                 "[Error]\n"
                                                 "0xAF\tNo response\n"
                                                 "default\tUnknown error\n"
                                                 "[alarm]\n"
                                                 "3\t Pack overvoltage alarm \n"
                                                 "[unit]\n"
                                                 "7\t℃");
    QVERIFY2(table.Issues().isEmpty(), qPrintable(table.Issues().join(QLatin1Char('\n'))));
    QCOMPARE(table.Find(TTextsTable::Language, 13568), QByteArray("Information"));
    // Four spaces follow the number; one is taken as the separator and three stay in the text.
    QCOMPARE(table.Find(TTextsTable::Language, 13569), QByteArray("   OK with spaces"));
    QCOMPARE(table.Find(TTextsTable::Language, 13570), std::nullopt);
    // 0xAF and 175 are the same number, so hex and decimal entries meet in one key space.
    QCOMPARE(table.Find(TTextsTable::Error, 175), QByteArray("No response"));
    // 1 is not listed, so the section's default entry answers.
    QCOMPARE(table.Find(TTextsTable::Error, 1), QByteArray("Unknown error"));
    QCOMPARE(table.Find(TTextsTable::Alarm, 3), QByteArray(" Pack overvoltage alarm "));
    QCOMPARE(table.Find(TTextsTable::Alarm, 4), std::nullopt); // no default in this file
    QCOMPARE(table.Find(TTextsTable::Unit, 7), QByteArray("℃"));
    // Numbers lists only explicit entries; the Error default is not one of them.
    QCOMPARE(table.Numbers(TTextsTable::Language), (QList<quint32>{13568, 13569}));
}

void tst_TextsTable::slipsAreReportedAndSkipped_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("issue");
    QTest::addColumn<int>("entries"); // language texts still read
    // Every row has one slip and one good line "2\ty", so the checks below prove that a slip costs
    // only its own line.
    QTest::newRow("entry before a section")
        << QByteArray("1\tx\n[language]\n2\ty\n") << "before the first section" << 1;
    QTest::newRow("unknown section") << QByteArray("[languages]\n1\tx\n[language]\n2\ty\n") << "unknown section" << 1;
    QTest::newRow("no text") << QByteArray("[language]\n1\n2\ty\n") << "no text" << 1;
    // Only spaces after the tab count as empty, although spaces around a real text are kept.
    QTest::newRow("blank text") << QByteArray("[language]\n1\t  \n2\ty\n") << "empty text" << 1;
    QTest::newRow("not a number") << QByteArray("[language]\n1a\tx\n2\ty\n") << "bad number" << 1;
    // Language numbers must fit 16 bits, so 65536 is refused; alarm numbers must fit 8 bits, so
    // 256 is refused.
    QTest::newRow("beyond 16 bits") << QByteArray("[language]\n65536\tx\n2\ty\n") << "bad number" << 1;
    QTest::newRow("alarm beyond 8 bits") << QByteArray("[language]\n2\ty\n[alarm]\n256\tx\n") << "bad number" << 1;
    // The lookup below finds "y", so with a duplicate the later entry is the one kept.
    QTest::newRow("twice") << QByteArray("[language]\n2\tx\n2\ty\n") << "given twice" << 1;
    QTest::newRow("broken UTF-8") << QByteArray("[language]\n1\t\xE6\xB8\n2\ty\n") << "not valid UTF-8" << 1;
    QTest::newRow("language default") << QByteArray("[language]\ndefault\tx\n2\ty\n") << "have a default" << 1;
    // A unit text of 12 bytes against a limit of 9 is reported, yet, as
    // longTextsAreCutWhenHandedOut shows, it is kept and cut when copied out.
    QTest::newRow("unit too long") << QByteArray("[language]\n2\ty\n[unit]\n1\t℃℃℃℃\n") << "longer than 9" << 1;
}

void tst_TextsTable::slipsAreReportedAndSkipped()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, issue);
    QFETCH(int, entries);
    const TTextsTable table = TTextsTable::Parse(data);
    QCOMPARE(table.Issues().size(), 1);
    QVERIFY2(table.Issues().first().contains(issue), qPrintable(table.Issues().first()));
    QCOMPARE(table.Numbers(TTextsTable::Language).size(), entries);
    QCOMPARE(table.Find(TTextsTable::Language, 2), QByteArray("y"));
}

void tst_TextsTable::longTextsAreCutWhenHandedOut()
{
    // 300 bytes of three-byte characters, and a unit of 12 bytes.
    const QByteArray longText = QByteArray("温").repeated(100);
    // Only the first language gets a table; the others stay default-constructed.
    std::array<TTextsTable, TTextsLibrary::LanguageCount> tables;
    tables[0] = TTextsTable::Parse("[language]\n1\t" + longText + "\n[unit]\n1\tab℃℃℃\n2\t℃℃℃℃\n");
    // Each of the three entries is too long and reported once, but all three are still stored.
    QCOMPARE(tables[0].Issues().size(), 3);
    const TTextsLibrary library(std::move(tables));

    const QByteArray language = lookUp(library, TTextsTable::Language, 1, 200);
    QCOMPARE(language, QByteArray("温").repeated(66)); // 198 bytes: the 67th character would end at 201
    // "ab℃℃" is 8 bytes; a third ℃ would make 11, past the 9 text bytes of a 10-byte buffer.
    QCOMPARE(lookUp(library, TTextsTable::Unit, 1, 10), QByteArray("ab℃℃"));
    // Three ℃ are exactly 9 bytes, so only the fourth is dropped.
    QCOMPARE(lookUp(library, TTextsTable::Unit, 2, 10), QByteArray("℃℃℃"));
    // A number without a text leaves an empty text, also over an old one.
    QByteArray buffer("old text", 9);
    // Copy reports false when the number has no text, yet it still writes the NUL at the start.
    QVERIFY(!library.Copy(TTextsTable::Unit, 3, buffer.data(), buffer.size()));
    QCOMPARE(buffer.at(0), '\0');
}

void tst_TextsTable::languageKindsOutOfRangeAreIgnored()
{
    std::array<TTextsTable, TTextsLibrary::LanguageCount> tables;
    tables[0] = TTextsTable::Parse("[language]\n1\tzero\n");
    tables[2] = TTextsTable::Parse("[language]\n1\ttwo\n");
    // Language 1 has an empty table, so switching to it must give empty texts rather than another
    // language's.
    TTextsLibrary library(std::move(tables));
    library.SetLanguage(2);
    // 3 and -1 are refused, so the choice stays at 2.
    library.SetLanguage(3);
    library.SetLanguage(-1);
    QCOMPARE(library.Language(), 2);
    QCOMPARE(lookUp(library, TTextsTable::Language, 1, 200), QByteArray("two"));
    library.SetLanguage(1); // a language without texts answers nothing
    QCOMPARE(lookUp(library, TTextsTable::Language, 1, 200), QByteArray());
}

QTEST_GUILESS_MAIN(tst_TextsTable)
#include "tst_TextsTable.moc"
