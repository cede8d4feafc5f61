// Logs opened for analysis: a log written in the program's layout reads back
// record for record in each language; foreign and damaged files are refused
// whole. Also the cell summary the overview shows and the CSV field splitter
// the reader relies on.

#include "model/CellSummary.h"
#include "model/CsvFile.h"
#include "model/RealTimeColumns.h"
#include "model/RealTimeLogReader.h"
#include "model/TextOper.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The cell and sensor values shift with second, so each of the twenty records differs. Cells span
// 3200 to 3349, sensors 17 to 25, and the voltage is 5312 / 100 = 53.12.
RPackAnalog sampleRecord(quint8 pack, int second)
{
    RPackAnalog r;
    r.PackNo = pack;
    r.UpdateTime = QDateTime(QDate(2026, 3, 5), QTime(14, 7, second));
    r.Voltage = Decimal4::FromScaled(5312, 1, 100);
    r.Current = Decimal4::FromScaled(-125, 1, 10);
    r.SOC = 61;
    r.SOH = 99;
    r.RemainCapacity = Decimal4::FromScaled(5844, 1, 100);
    r.FullCapacity = Decimal4::FromInt(100);
    r.CycleCount = 12;
    r.OutsideVoltage = Decimal4::FromScaled(531, 1, 10);
    r.PositiveInsulation = 1500;
    r.NegativeInsulation = 700;
    for (int i = 0; i < 255; ++i)
        r.CellVoltage[size_t(i)] = quint16(3200 + (i * 7 + second) % 150);
    for (int i = 0; i < 48; ++i)
        r.Temperature[size_t(i)] = Decimal4::FromInt(20 + i % 9 - 3);
    return r;
}

QByteArray fileBytes(const QStringList &lines)
{
    // Files start with the UTF-8 byte-order mark and end each line in CR LF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &l : lines)
        bytes += l.toUtf8() + "\r\n";
    return bytes;
}

} // namespace

class tst_RealTimeLogReader : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so a test that fails mid-way does not leave its language set
    // for the next one.
    void cleanup() { TTextOper().SetLanguage(0); }
    void readsBackWrittenLog_data();
    void readsBackWrittenLog();
    void refusesForeignFiles_data();
    void refusesForeignFiles();
    void skipsDamagedRows();
    void progressAndStop();
    void csvSplit_data();
    void csvSplit();
    void cellSummary();
    void cellLevels();
};

void tst_RealTimeLogReader::readsBackWrittenLog_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("simplified Chinese") << 0;
    QTest::newRow("English") << 1;
    QTest::newRow("traditional Chinese") << 2;
}

void tst_RealTimeLogReader::readsBackWrittenLog()
{
    QFETCH(int, language);
    // The language is set before the appender opens the file, so the header is written in that
    // language.
    TTextOper().SetLanguage(language);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("1_20260305140709.csv"));
    QList<RPackAnalog> written;
    {
        TCsvAppender file;
        QCOMPARE(file.OpenToGrow(name, RealTimeColumns::Headers()), QString());
        for (int s = 0; s < 20; ++s) {
            // Records alternate between packs 1 and 2.
            written << sampleRecord(quint8(1 + s % 2), s);
            QCOMPARE(file.Append(RealTimeColumns::RowTexts(written.last())), QString());
        }
        // The log page leaves one line of empty cells after a full grid.
        QCOMPARE(file.Append(QStringList(RealTimeColumns::Count, QString())), QString());
    }
    // The reader must recognise a header written in any of the three languages, not only the
    // current one.
    TTextOper().SetLanguage((language + 1) % 3); // read in another language than written
    const RLogContents read = RealTimeLogReader::Read(name);
    QCOMPARE(read.Result, RLogContents::Read);
    // The trailing row of empty cells counts neither as a record nor as a skipped row.
    QCOMPARE(read.SkippedRows, 0);
    QCOMPARE(read.Records.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        // Every column the log holds comes back as it was written.
        QCOMPARE(RealTimeColumns::RowTexts(read.Records[i]), RealTimeColumns::RowTexts(written[i]));
        // Cells and time are also compared as values, beyond the texts compared above.
        QCOMPARE(read.Records[i].CellVoltage, written[i].CellVoltage);
        QCOMPARE(read.Records[i].UpdateTime, written[i].UpdateTime);
    }
}

void tst_RealTimeLogReader::refusesForeignFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    const QStringList header = RealTimeColumns::Headers();
    const QString row = CsvRecord(RealTimeColumns::RowTexts(sampleRecord(1, 1))).trimmed();
    QStringList shortHeader = header;
    shortHeader.removeLast();
    QStringList renamed = header;
    // Column 100 is cell 100 - 62 + 1 = 39, whose own title is V39(mV). Only the unit changes
    // here.
    renamed[100] = QStringLiteral("V39(V)");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("parameter file") << QByteArray("No.,Value,Unit,Minimum,Maximum,Name\r\n30,3600,mV,0,5000,Cell\r\n");
    QTest::newRow("events file") << fileBytes({"Time,PackNo,Item,Before,After", "2026-03-05 14:07:09,01,V07,Normal,L"});
    QTest::newRow("one column short") << fileBytes({CsvRecord(shortHeader).trimmed(), row});
    QTest::newRow("a cell title changed") << fileBytes({CsvRecord(renamed).trimmed(), row});
    // Header titles in place of the numbers make the only row unreadable.
    QTest::newRow("header over rows of text") << fileBytes({CsvRecord(header).trimmed(), QString(header.join(u','))});
    // The explicit length of 10 keeps the embedded zero bytes in the array.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xFF\xFE,,,\n\x00", 10);
}

void tst_RealTimeLogReader::refusesForeignFiles()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("file.csv"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const RLogContents read = RealTimeLogReader::Read(name);
    // A foreign file yields NotALog with no records, even where some row could be read.
    QCOMPARE(read.Result, RLogContents::NotALog);
    QVERIFY(read.Records.isEmpty());

    const RLogContents missing = RealTimeLogReader::Read(dir.filePath(QStringLiteral("missing.csv")));
    // A file that cannot be opened is Unreadable and carries error text, apart from NotALog.
    QCOMPARE(missing.Result, RLogContents::Unreadable);
    QVERIFY(!missing.Error.isEmpty());
}

void tst_RealTimeLogReader::skipsDamagedRows()
{
    QStringList damaged = RealTimeColumns::RowTexts(sampleRecord(1, 2));
    // A cell field that is not a number and a pack number past MaxPacks each spoil one row. Both
    // rows are skipped and counted. The empty line counts as neither, and the rows around them are
    // kept.
    damaged[62] = QStringLiteral("33x1");
    QStringList badPack = RealTimeColumns::RowTexts(sampleRecord(1, 3));
    badPack[0] = QString::number(MaxPacks + 1);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("log.csv"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(fileBytes({CsvRecord(RealTimeColumns::Headers()).trimmed(),
                       CsvRecord(RealTimeColumns::RowTexts(sampleRecord(1, 1))).trimmed(), CsvRecord(damaged).trimmed(),
                       CsvRecord(badPack).trimmed(), QString(),
                       CsvRecord(RealTimeColumns::RowTexts(sampleRecord(2, 4))).trimmed()}));
    f.close();
    const RLogContents read = RealTimeLogReader::Read(name);
    QCOMPARE(read.Result, RLogContents::Read);
    QCOMPARE(read.Records.size(), 2);
    QCOMPARE(read.SkippedRows, 2);
    QCOMPARE(read.Records[1].PackNo, quint8(2));
}

void tst_RealTimeLogReader::progressAndStop()
{
    // The caller hears every ProgressRows rows and can stop: then nothing is kept.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("1_20260305140709.csv"));
    // The five extra rows past two full batches bring no third call, so the callback is heard
    // exactly twice.
    constexpr int Rows = 2 * RealTimeLogReader::ProgressRows + 5;
    {
        TCsvAppender file;
        QCOMPARE(file.OpenToGrow(name, RealTimeColumns::Headers()), QString());
        const QStringList row = RealTimeColumns::RowTexts(sampleRecord(1, 7));
        for (int i = 0; i < Rows; ++i)
            QCOMPARE(file.Append(row), QString());
    }
    QList<int> heard;
    // The callback gets the rows read so far; returning true carries on.
    const RLogContents whole = RealTimeLogReader::Read(name, [&](int rows) {
        heard << rows;
        return true;
    });
    QCOMPARE(whole.Result, RLogContents::Read);
    QCOMPARE(whole.Records.size(), Rows);
    QCOMPARE(heard, (QList<int>{RealTimeLogReader::ProgressRows, 2 * RealTimeLogReader::ProgressRows}));

    const RLogContents stopped =
        RealTimeLogReader::Read(name, [](int rows) { return rows < 2 * RealTimeLogReader::ProgressRows; });
    QCOMPARE(stopped.Result, RLogContents::Stopped);
    QVERIFY(stopped.Records.isEmpty());
}

void tst_RealTimeLogReader::csvSplit_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << QStringList{"a", "b", "c"};
    QTest::newRow("empty fields") << QStringList{"", "x", "", ""};
    QTest::newRow("comma and quotes") << QStringList{"a,b", "say \"hi\"", "\"", ","};
    QTest::newRow("text of other languages") << QStringList{"总电压(V)", "負極絕緣(kΩ)"};
}

void tst_RealTimeLogReader::csvSplit()
{
    QFETCH(QStringList, fields);
    // CsvRecord ends each record with CR LF, which must be cut before splitting back into fields.
    QString line = CsvRecord(fields);
    line.chop(2); // CR LF
    QCOMPARE(CsvSplitRecord(line), fields);
}

void tst_RealTimeLogReader::cellSummary()
{
    RPackAnalog a;
    RPackAlarm al;
    // An empty record has no cells, and its spread is 0.
    QCOMPARE(SummariseCells(a, al).HasCells(), false);
    QCOMPARE(SummariseCells(a, al).Spread, 0);
    for (int i = 0; i < 16; ++i)
        a.CellVoltage[size_t(i)] = quint16(3300 + i);
    a.CellVoltage[6] = 3350; // highest, cell 7
    a.CellVoltage[2] = 3350; // ... first at cell 3
    a.CellVoltage[9] = 3280; // lowest, cell 10
    a.CellBalance[2] = 1;
    a.CellBalance[6] = 1;
    // Only cells 3 and 7 of the 16 are balancing; index 100 lies beyond them, so Balancing is 2.
    a.CellBalance[100] = 1; // beyond the pack's cells: not counted
    a.Temperature[0] = Decimal4::FromInt(25);
    a.Temperature[1] = Decimal4::FromInt(-5);
    a.Temperature[2] = Decimal4::FromInt(31);
    al.TemperatureState[3] = StateCode::Low; // a 0 °C sensor with a state counts
    const RCellSummary s = SummariseCells(a, al);
    QCOMPARE(s.Cells, 16);
    QCOMPARE(s.Highest, quint16(3350));
    QCOMPARE(s.HighestCell, 3);
    QCOMPARE(s.Lowest, quint16(3280));
    QCOMPARE(s.LowestCell, 10);
    // The spread is 3350 - 3280 = 70.
    QCOMPARE(s.Spread, 70);
    QCOMPARE(s.Balancing, 2);
    // Sensors 1 to 3 hold values, and the 0 °C sensor 4 counts because of its state, which gives
    // 4. Hottest is index 2, sensor 3; coldest is index 1, sensor 2; 31 - (-5) = 36.
    QCOMPARE(s.Sensors, 4);
    QCOMPARE(s.Hottest, Decimal4::FromInt(31));
    QCOMPARE(s.HottestSensor, 3);
    QCOMPARE(s.Coldest, Decimal4::FromInt(-5));
    QCOMPARE(s.ColdestSensor, 2);
    QCOMPARE(s.TemperatureSpread(), Decimal4::FromInt(36));
    double sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += a.CellVoltage[size_t(i)];
    // The average is taken over the 16 cells: 3300 to 3315 sum to 52920, plus 48 and 44 for cells
    // 3 and 7, minus 29 for cell 10, giving 52983 / 16 = 3311.4375.
    QCOMPARE(s.Average, sum / 16);
    // The spread must exceed the limit strictly: 70 exceeds 69 but not 70. A limit of 0 never
    // reports, and neither does an empty summary.
    QVERIFY(SpreadExceeded(s, 69));
    QVERIFY(!SpreadExceeded(s, 70));
    QVERIFY(!SpreadExceeded(s, 0));
    QVERIFY(!SpreadExceeded(SummariseCells(RPackAnalog{}, RPackAlarm{}), 1));
}

void tst_RealTimeLogReader::cellLevels()
{
    RParameter set;
    for (quint8 n : {CellLevelParameter::HighAlarm, CellLevelParameter::LowAlarm, CellLevelParameter::OverProtect,
                     CellLevelParameter::UnderProtect})
        set.Items[n].Defined = true;
    // Defined slots still holding 0 give no level, so Any needs a non-zero value.
    QVERIFY(!CellLevelsOf(set).Any());
    set.Items[CellLevelParameter::HighAlarm].Value = Decimal4::FromInt(3600);
    set.Items[CellLevelParameter::UnderProtect].Value = Decimal4::FromInt(2700);
    const RCellLevels levels = CellLevelsOf(set);
    QVERIFY(levels.Any());
    QCOMPARE(levels.HighAlarm, 3600);
    // LowAlarm stays at 0; each level is read from its own slot.
    QCOMPARE(levels.LowAlarm, 0);
    QCOMPARE(levels.UnderProtect, 2700);
}

QTEST_GUILESS_MAIN(tst_RealTimeLogReader)
#include "tst_RealTimeLogReader.moc"
