/*
 * Builds the lock path in the runtime folder, or the temp folder without one, from the trimmed
 * title with each non-alphanumeric character made '_': "My App" gives "My_App.lock".
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

TSingleInstance::TSingleInstance(const QString &title) : Path(LockPathFor(title)), Lock(Path) { }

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
