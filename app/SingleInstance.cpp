#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

TSingleInstance::TSingleInstance(const QString &title)
    : Path(LockPathFor(title)), Lock(Path)
{
    // Never stale by age: a lock is taken over only when its owner process has gone.
    Lock.setStaleLockTime(0);
}

bool TSingleInstance::TryLock()
{
    if (Lock.isLocked())
        return true;
    return Lock.tryLock(0);
}

QString TSingleInstance::LockPathFor(const QString &title)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QString name;
    for (const QChar c : title.trimmed())
        name += c.isLetterOrNumber() ? c : QLatin1Char('_');
    return QDir(folder).filePath(name + QStringLiteral(".lock"));
}
