// The single-instance lock: a second holder is refused while the first runs,
// the lock is free again once released, a lock file left behind is taken
// over whatever it holds, and a killed holder does not block the next start.

#include "app/SingleInstance.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secondHolderRefused();
    void lockNamedAfterTitle();
    void staleLockTakenOver_data();
    void staleLockTakenOver();
    void killedHolderDoesNotBlock();

private:
    QTemporaryDir runtime;
    const QString title = QStringLiteral("VELMORA (256 x 48) ");
};

void tst_SingleInstance::initTestCase()
{
    // Keeps the lock files of the test out of the user's runtime folder.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
}

void tst_SingleInstance::secondHolderRefused()
{
    {
        TSingleInstance first(title);
        QVERIFY(first.TryLock());
        QVERIFY(first.TryLock()); // asking again keeps it
        TSingleInstance second(title);
        QVERIFY(!second.TryLock());
        QVERIFY(!second.IsLocked());
        TSingleInstance other(QStringLiteral("another program"));
        QVERIFY(other.TryLock());
    }
    // The first holder has gone: the lock is free.
    TSingleInstance third(title);
    QVERIFY(third.TryLock());
}

void tst_SingleInstance::lockNamedAfterTitle()
{
    const QString path = TSingleInstance::LockPathFor(title);
    QVERIFY(path.startsWith(runtime.path()));
    QCOMPARE(QFileInfo(path).fileName(), QString("VELMORA__256_x_48_.lock"));
}

void tst_SingleInstance::staleLockTakenOver_data()
{
    // Lock files as earlier runs leave them. A process number in the file
    // means nothing: it may belong to any process by now (Wine reuses small
    // numbers at once), here even to this one.
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("live process number") << QByteArray::number(QCoreApplication::applicationPid())
            + "\nvelmora\nhost\n";
    QTest::newRow("ended process number") << QByteArray("999999\nvelmora\nhost\n");
}

void tst_SingleInstance::staleLockTakenOver()
{
    QFETCH(QByteArray, contents);
    QFile left(TSingleInstance::LockPathFor(title));
    QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
    left.write(contents);
    left.close();

    TSingleInstance next(title);
    QVERIFY(next.TryLock());
}

void tst_SingleInstance::killedHolderDoesNotBlock()
{
    // Another process holds the lock (flock(1) takes the lock the program
    // takes; -o keeps it in flock itself, not in the shell it starts) and is
    // killed, as a crash or the task manager ends it.
    const QString path = TSingleInstance::LockPathFor(title);
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), path, QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("read line")});
    QVERIFY(holder.waitForStarted());
    // Until flock has it, a probe may take the lock for a moment; it lets go at once.
    QTRY_VERIFY_WITH_TIMEOUT(!TSingleInstance(title).TryLock(), 60000);
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    holder.closeWriteChannel(); // ends the shell left behind

    TSingleInstance next(title);
    QVERIFY(next.TryLock());
}

QTEST_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
