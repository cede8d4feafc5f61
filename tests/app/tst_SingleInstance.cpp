// The single-instance lock: a second holder is refused while the first runs,
// the lock is free again once released, and a lock left behind by a process
// that has ended is taken over.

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
    void staleLockTakenOver();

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

void tst_SingleInstance::staleLockTakenOver()
{
    // A lock file as a run that crashed leaves it: our own lock's contents
    // with the number of a process that has ended.
    QByteArray contents;
    {
        TSingleInstance crashed(title);
        QVERIFY(crashed.TryLock());
        QFile file(crashed.LockPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    QVERIFY(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    QVERIFY(ended.waitForFinished());
    const qsizetype eol = contents.indexOf('\n');
    QVERIFY(eol > 0);
    contents = QByteArray::number(deadPid) + contents.mid(eol);

    QFile left(TSingleInstance::LockPathFor(title));
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.write(contents);
    left.close();

    TSingleInstance next(title);
    QVERIFY(next.TryLock());
}

QTEST_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
