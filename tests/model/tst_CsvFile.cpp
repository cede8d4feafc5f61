// CSV export of tables: field quoting read back by an independent RFC 4180
// reader, the exact file layout, the no-data cases of both writers, and
// failed writes that must leave an existing file as it was.

#include "model/CsvFile.h"
#include "TestFiles.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// A table of texts: a header row and data rows.
class StringTable : public QAbstractTableModel
{
public:
    StringTable(QStringList header, QList<QStringList> rows) : Header(std::move(header)), Rows(std::move(rows)) { }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(Rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(Header.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return Rows.value(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        return Header.value(section);
    }

private:
    QStringList Header;
    QList<QStringList> Rows;
};

// RFC 4180 records of a whole file, written independently of the code under
// test: quoted fields may hold commas, doubled quotes and line breaks.
QList<QStringList> readCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

const QByteArray Bom("\xEF\xBB\xBF");

} // namespace

class tst_CsvFile : public QObject
{
    Q_OBJECT

private slots:
    void quoting_data();
    void quoting();
    void controlCharactersLeftOut();
    void layout();
    void noData_data();
    void noData();
    void missingFolder();
    void failedWriteKeepsFile();

private:
    QTemporaryDir dir;
};

void tst_CsvFile::quoting_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << "3.650"
                           << "3.650";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("chinese") << "总电压(V)"
                             << "总电压(V)";
    QTest::newRow("blanks kept") << " a b "
                                 << " a b ";
    QTest::newRow("comma") << "3301>05,3302"
                           << "\"3301>05,3302\"";
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "two\nlines"
                               << "\"two\nlines\"";
    QTest::newRow("cr lf") << "two\r\nlines"
                           << "\"two\r\nlines\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    QTest::newRow("only a quote") << "\""
                                  << "\"\"\"\"";
}

void tst_CsvFile::controlCharactersLeftOut()
{
    // A controller's texts may carry escape or bell characters; a cell never does.
    QCOMPARE(CsvField(QStringLiteral("VM\x1b[2J-01\x07")), QStringLiteral("VM[2J-01"));
    QCOMPARE(CsvField(QString::fromLatin1("a\0b\tc\x7f", 6)), QStringLiteral("abc"));
    QCOMPARE(CsvField(QStringLiteral("a\x1b,b")), QStringLiteral("\"a,b\""));
}

// Each special cell sits between two plain ones and must come back as one
// field of a three-field record, in the header and in a data row.
void tst_CsvFile::quoting()
{
    QFETCH(QString, cell);
    QFETCH(QString, written);
    QCOMPARE(CsvField(cell), written);

    const StringTable grid({"left", cell, "right"}, {{"1", cell, "2"}});
    const QString path = dir.filePath(QStringLiteral("quoting.csv"));
    QCOMPARE(WriteGridFile(grid, path).Result, RGridWrite::Written);

    const QByteArray bytes = TestFiles::ReadBytes(path);
    QVERIFY(bytes.startsWith(Bom));
    const QList<QStringList> records = readCsv(QString::fromUtf8(bytes.mid(Bom.size())));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0], (QStringList{"left", cell, "right"}));
    QCOMPARE(records[1], (QStringList{"1", cell, "2"}));
}

void tst_CsvFile::layout()
{
    const StringTable grid({"PackNo", "时间", "总电压(V)"}, {{"01", "2024-03-05 14:07:09", "53.200"}, {"", "", ""}});
    const QString path = dir.filePath(QStringLiteral("layout.csv"));
    TestFiles::WriteBytes(path, QByteArray(4096, 'x')); // a longer old file is replaced, not overwritten in part
    const RGridWrite written = WriteGridFile(grid, path);
    QCOMPARE(written.Result, RGridWrite::Written);
    QVERIFY(written.Error.isEmpty());
    QCOMPARE(TestFiles::ReadBytes(path),
             Bom
                 + QStringLiteral("PackNo,时间,总电压(V)\r\n"
                                  "01,2024-03-05 14:07:09,53.200\r\n"
                                  ",,\r\n")
                       .toUtf8());

    // The rolling save writes the same bytes.
    const QString saved = dir.filePath(QStringLiteral("layout-saved.csv"));
    QCOMPARE(SaveGrid(grid, saved).Result, RGridWrite::Written);
    QCOMPARE(TestFiles::ReadBytes(saved), TestFiles::ReadBytes(path));
}

void tst_CsvFile::noData_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<bool>("exportWrites"); // WriteGridFile
    QTest::addColumn<bool>("saveWrites");   // SaveGrid

    QTest::newRow("header only") << QList<QStringList>{} << false << false;
    QTest::newRow("first cell empty") << QList<QStringList>{{"", "5"}} << true << false;
    QTest::newRow("first cell set") << QList<QStringList>{{"01", ""}} << true << true;
}

void tst_CsvFile::noData()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(bool, exportWrites);
    QFETCH(bool, saveWrites);
    const StringTable grid({"A", "B"}, rows);

    const QString exported = dir.filePath(QStringLiteral("export-%1.csv").arg(QTest::currentDataTag()));
    const RGridWrite written = WriteGridFile(grid, exported);
    QCOMPARE(written.Result, exportWrites ? RGridWrite::Written : RGridWrite::NoData);
    QCOMPARE(QFile::exists(exported), exportWrites);

    const QString saved = dir.filePath(QStringLiteral("save-%1.csv").arg(QTest::currentDataTag()));
    QCOMPARE(SaveGrid(grid, saved).Result, saveWrites ? RGridWrite::Written : RGridWrite::NoData);
    QCOMPARE(QFile::exists(saved), saveWrites);
}

void tst_CsvFile::missingFolder()
{
    const StringTable grid({"A"}, {{"1"}});
    const QString path = dir.filePath(QStringLiteral("missing/out.csv"));
    const RGridWrite written = WriteGridFile(grid, path);
    QCOMPARE(written.Result, RGridWrite::Failed);
    QVERIFY2(written.Error.contains(QStringLiteral("out.csv")), qPrintable(written.Error));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(SaveGrid(grid, path).Result, RGridWrite::Failed);
}

// A disk that fills up part way: the process's file size limit makes the
// write fail after a few kilobytes. The good file that was there stays whole.
void tst_CsvFile::failedWriteKeepsFile()
{
#ifdef Q_OS_UNIX
    const QString path = dir.filePath(QStringLiteral("kept.csv"));
    const QByteArray good = Bom + QByteArray("A\r\n1\r\n");
    TestFiles::WriteBytes(path, good);

    QList<QStringList> rows;
    for (int i = 0; i < 2000; ++i)
        rows << QStringList{QStringLiteral("row %1 with some text").arg(i)};
    const StringTable grid({"A"}, rows);

    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const RGridWrite written = WriteGridFile(grid, path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(written.Result, RGridWrite::Failed);
    // The system's reason, not a bare "Unknown error".
    QVERIFY2(!written.Error.isEmpty() && !written.Error.contains(QStringLiteral("Unknown error")),
             qPrintable(written.Error));
    QCOMPARE(TestFiles::ReadBytes(path), good);
    QCOMPARE(QDir(dir.path()).entryList({"kept.csv*"}, QDir::Files), QStringList{"kept.csv"});
#else
    QSKIP("needs a per-process file size limit");
#endif
}

QTEST_GUILESS_MAIN(tst_CsvFile)
#include "tst_CsvFile.moc"
