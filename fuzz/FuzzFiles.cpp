/*
 * Gives each fuzzing process its own scratch folder under /dev/shm, or the temp folder if /dev/shm
 * is not a folder, and writes inputs there with modification times that only rise.
 */
#include "FuzzFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FuzzFiles {

QString Folder()
{
    static const QString folder = [] {
        const QString base =
            QFileInfo(QStringLiteral("/dev/shm")).isDir() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString path = QStringLiteral("%1/velmora-fuzz-%2").arg(base).arg(QCoreApplication::applicationPid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

void Write(const QString &path, const QByteArray &bytes)
{
    // The stamp starts at the first call's clock and rises one millisecond per write, so two
    // writes within the same millisecond still get different times.
    static qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        __builtin_trap(); // the scratch folder must take the input
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(++stamp), QFileDevice::FileModificationTime);
}

} // namespace FuzzFiles
