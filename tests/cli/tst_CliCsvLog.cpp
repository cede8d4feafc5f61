// The CSV log of poll --csv when the disk fills up in the middle of a row:
// the file keeps only whole rows and the error gives the system's reason.
// The full disk is made with a file-size limit (RLIMIT_FSIZE) on a real file,
// which cuts a write short exactly like a full disk does; /dev/full (the
// e2e test) checks the "No space left on device" reason itself.

#include "cli/CliCsvLog.h"
#include "model/RealTimeColumns.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

RPackAnalog record(int cycle)
{
    RPackAnalog r;
    r.PackNo = 1;
    r.Voltage = Decimal4::FromInt(52);
    r.CellVoltage[0] = 3300;
    r.CycleCount = quint16(cycle);
    r.UpdateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, cycle % 60));
    return r;
}

// Lowers the file-size limit for the life of the object.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        rlimit lower = Saved;
        lower.rlim_cur = bytes;
        Set = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &Saved); }
    bool IsSet() const { return Set; }

private:
    rlimit Saved{};
    bool Set = false;
};

} // namespace

class tst_CliCsvLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }
    void fullDiskKeepsWholeRows();
};

void tst_CliCsvLog::fullDiskKeepsWholeRows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    TCliCsvLog log(path);
    QCOMPARE(log.Open(), QString());
    QCOMPARE(log.Append(record(1)), QString());
    const qint64 whole = QFileInfo(path).size();
    {
        // Room for half of the next row only.
        const TFileSizeLimit limit(rlim_t(whole + 40));
        QVERIFY(limit.IsSet());
        const QString error = log.Append(record(2));
        QVERIFY2(error.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("log.csv")), qPrintable(error));
        QCOMPARE(QFileInfo(path).size(), whole);
    }
    // With room again the log goes on under the rows it kept.
    QCOMPARE(log.Append(record(3)), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 4); // header, two rows, and the empty rest after the last line end
    QVERIFY(lines[1].endsWith('\r') && lines[2].endsWith('\r'));
    QVERIFY(lines.last().isEmpty());
    QCOMPARE(lines[1].split(',').size(), RealTimeColumns::Count);
    QCOMPARE(lines[2].split(',').size(), RealTimeColumns::Count);
}

QTEST_GUILESS_MAIN(tst_CliCsvLog)
#include "tst_CliCsvLog.moc"
