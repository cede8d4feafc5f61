#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <QRegularExpression>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

QString notRegularText() { return QStringLiteral("It is not a regular file."); }

QString folderText() { return QStringLiteral("It is a folder."); }

#ifndef Q_OS_WIN

int openFlags(QIODevice::OpenMode mode)
{
    // As QFile: writing without reading or appending truncates.
    const bool reads = mode.testFlag(QIODevice::ReadOnly);
    const bool appends = mode.testFlag(QIODevice::Append);
    const bool writes = mode.testFlag(QIODevice::WriteOnly) || appends;
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (writes)
        flags |= O_CREAT;
    if (appends)
        flags |= O_APPEND;
    else if (writes && (mode.testFlag(QIODevice::Truncate) || !reads))
        flags |= O_TRUNC;
    return flags | O_CLOEXEC;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The descriptor of a regular file opened without waiting, or -1 with the
// reason. O_TRUNC is applied only after the check, so opening a FIFO or a
// device never changes it.
int openRegular(const QString &path, QIODevice::OpenMode mode, QString &reason)
{
    const int flags = openFlags(mode);
    const QByteArray name = QFile::encodeName(path);
    // A FIFO opened for reading or writing with O_NONBLOCK returns (or fails
    // with ENXIO) at once; so does a device. Neither is waited on.
    const int fd = ::open(name.constData(), (flags & ~O_TRUNC) | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        reason = error == ENXIO ? notRegularText() : error == EISDIR ? folderText() : systemReason(error);
        return -1;
    }
    struct stat info
    { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? folderText() : notRegularText();
        ::close(fd);
        return -1;
    }
    // A regular file: back to blocking writes, then truncate as asked.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        reason = systemReason(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

#endif

} // namespace

namespace RegularFile {

QString Problem(const QString &path)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return folderText();
    // Devices (NUL, COM1, CON) and pipes are no regular files.
    static const QRegularExpression device(QStringLiteral("^(NUL|CON|PRN|AUX|COM[0-9]|LPT[0-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!info.isFile() || path.startsWith(QLatin1String("\\\\.\\")) || device.match(info.completeBaseName()).hasMatch())
        return notRegularText();
    return {};
#else
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? QString() : systemReason(errno);
    if (S_ISDIR(info.st_mode))
        return folderText();
    return S_ISREG(info.st_mode) ? QString() : notRegularText();
#endif
}

QString Open(QFile &file, QIODevice::OpenMode mode)
{
    const QString path = file.fileName();
#ifdef Q_OS_WIN
    if (QString problem = Problem(path); !problem.isEmpty())
        return problem;
    if (!file.open(mode))
        return file.errorString();
    // A pipe or device that appeared after the check.
    const HANDLE handle = HANDLE(_get_osfhandle(file.handle()));
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_DISK) {
        file.close();
        return notRegularText();
    }
    return {};
#else
    QString reason;
    const int fd = openRegular(path, mode, reason);
    if (fd < 0)
        return reason;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#endif
}

QString CheckWritable(const QString &path)
{
    const QFileInfo target(path);
    const QString full = target.absoluteFilePath();
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return QStringLiteral("Cannot create file \"%1\". %2").arg(native(full), folderText());
    if (const QString problem = Problem(path); !problem.isEmpty())
        return QStringLiteral("Cannot create file \"%1\". %2").arg(native(full), problem);
    if (!QFileInfo(target.absolutePath()).isDir())
        return QStringLiteral("Cannot create file \"%1\". The folder does not exist.").arg(native(full));
    // The file itself: opened for writing without changing it.
    const bool existed = target.exists();
    QFile file(path);
    if (const QString reason = Open(file, QIODevice::WriteOnly | QIODevice::Append); !reason.isEmpty())
        return QStringLiteral("Cannot create file \"%1\". %2").arg(native(full), reason);
    file.close();
    if (!existed)
        QFile::remove(path);
    // Whole files are written beside the target first and then renamed into
    // place: the folder must take a new file too.
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return QStringLiteral("Cannot create file \"%1\". %2").arg(native(full), probe.errorString());
    probe.cancelWriting();
    return {};
}

} // namespace RegularFile
