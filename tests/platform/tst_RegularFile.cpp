// Opening files by a name the user gave: a regular file opens as asked; a
// FIFO, a device or a folder is refused at once with its reason, never
// waited on, and the check before a long run leaves nothing behind.

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Mode = QIODevice::OpenMode;

// Every slot works in one temporary folder that initTestCase fills once, so the tests share its
// files: plain.txt must still hold "kept\n" when checkWritableLeavesFilesAsTheyWere runs, and no
// test may create result.csv.
class tst_RegularFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void open_data();
    void open();
    void openKeepsOrTruncatesAsAsked();
    void checkWritable_data();
    void checkWritable();
    void checkWritableLeavesFilesAsTheyWere();

private:
    // Joins an ASCII name onto the temporary folder, so every path used by the tests stays inside
    // it.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Created with the test object and removed with all its contents when the object is destroyed.
    QTemporaryDir dir;
};

void tst_RegularFile::initTestCase()
{
    // If the folder could not be created, every path below would point nowhere, so the whole run
    // stops here.
    QVERIFY(dir.isValid());
    QFile plain(path("plain.txt"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // Five bytes that checkWritableLeavesFilesAsTheyWere reads back to prove the check neither
    // truncated nor rewrote the file.
    plain.write("kept\n");
    plain.close();
    QDir().mkpath(path("folder"));
    // The FIFO comes from the system's mkfifo command, so the test needs it on the path;
    // QProcess::execute returns a negative value if it cannot start it, which fails here.
    QCOMPARE(QProcess::execute("mkfifo", {path("fifo")}), 0);
}

void tst_RegularFile::open_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("reason"); // empty: opens

    const Mode read = QIODevice::ReadOnly;
    const Mode append = QIODevice::WriteOnly | QIODevice::Append;
    const Mode write = QIODevice::WriteOnly | QIODevice::Truncate;
    QTest::newRow("regular, read") << path("plain.txt") << read << QString();
    QTest::newRow("regular, append") << path("plain.txt") << append << QString();
    // new.txt does not exist yet; after this row it does, so the Problem check in open() sees an
    // existing regular file.
    QTest::newRow("new file, write") << path("new.txt") << write << QString();
    // The expected reason is the C library's text for ENOENT, so it follows the system's locale
    // rather than a fixed string.
    QTest::newRow("missing, read") << path("missing.txt") << read << QString::fromLocal8Bit(strerror(ENOENT));
    // Opening a FIFO for reading with no writer would block, so a wrong Open hangs the run instead
    // of failing a row.
    QTest::newRow("FIFO, read") << path("fifo") << read << "It is not a regular file.";
    QTest::newRow("FIFO, append") << path("fifo") << append << "It is not a regular file.";
    QTest::newRow("FIFO, write") << path("fifo") << write << "It is not a regular file.";
    QTest::newRow("device, read") << "/dev/zero" << read << "It is not a regular file.";
    QTest::newRow("device, write") << "/dev/null" << write << "It is not a regular file.";
    QTest::newRow("folder, read") << path("folder") << read << "It is a folder.";
    QTest::newRow("folder, write") << path("folder") << write << "It is a folder.";
}

void tst_RegularFile::open()
{
    QFETCH(QString, file);
    QFETCH(Mode, mode);
    QFETCH(QString, reason);
    QFile f(file);
    QCOMPARE(RegularFile::Open(f, mode), reason);
    QCOMPARE(f.isOpen(), reason.isEmpty());
    // Problem must be empty for a regular file and for a missing one, and non-empty only for an
    // existing entry that is refused: for "missing, read" the reason is set but the file does not
    // exist, so an empty Problem is expected.
    QCOMPARE(RegularFile::Problem(file).isEmpty(), reason.isEmpty() || !QFileInfo::exists(file));
}

void tst_RegularFile::openKeepsOrTruncatesAsAsked()
{
    const QString name = path("content.txt");
    {
        // Each QFile lives in its own block so it is closed and flushed before the next one opens
        // the same file.
        QFile f(name);
        QVERIFY(RegularFile::Open(f, QIODevice::WriteOnly | QIODevice::Truncate).isEmpty());
        QCOMPARE(f.write("one\n"), 4);
    }
    {
        QFile f(name);
        // Append keeps "one\n"; on this platform the Text flag does not change "\n", so the file
        // grows to 8 bytes.
        QVERIFY(RegularFile::Open(f, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text).isEmpty());
        QCOMPARE(f.write("two\n"), 4);
    }
    {
        QFile f(name);
        QVERIFY(RegularFile::Open(f, QIODevice::ReadOnly).isEmpty());
        QCOMPARE(f.readAll(), QByteArray("one\ntwo\n"));
    }
    QFile f(name);
    // Plain WriteOnly, with neither Append nor Truncate, must still empty the file, as QFile does:
    // 8 bytes become 0.
    QVERIFY(RegularFile::Open(f, QIODevice::WriteOnly).isEmpty());
    f.close();
    QCOMPARE(QFileInfo(name).size(), 0);
}

void tst_RegularFile::checkWritable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // a part of the message; empty: writable

    QTest::newRow("new file") << path("result.csv") << QString();
    QTest::newRow("existing file") << path("plain.txt") << QString();
    QTest::newRow("folder") << path("folder") << "It is a folder.";
    QTest::newRow("folder with a slash") << path("folder") + '/' << "It is a folder.";
    QTest::newRow("FIFO") << path("fifo") << "It is not a regular file.";
    QTest::newRow("device") << "/dev/null"
                            << "It is not a regular file.";
    QTest::newRow("no folder") << path("none/result.csv") << "The folder does not exist.";
}

void tst_RegularFile::checkWritable()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    const QString message = RegularFile::CheckWritable(file);
    if (error.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.startsWith("Cannot create file \"") && message.contains(error), qPrintable(message));
}

void tst_RegularFile::checkWritableLeavesFilesAsTheyWere()
{
    // Hidden entries are listed too, so a hidden scratch file left behind by the check would
    // change the list.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY(RegularFile::CheckWritable(path("result.csv")).isEmpty());
    QVERIFY(RegularFile::CheckWritable(path("plain.txt")).isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QFile plain(path("plain.txt"));
    QVERIFY(plain.open(QIODevice::ReadOnly));
    QCOMPARE(plain.readAll(), QByteArray("kept\n"));
}

QTEST_GUILESS_MAIN(tst_RegularFile)
#include "tst_RegularFile.moc"
