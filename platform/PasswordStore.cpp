#include "platform/PasswordStore.h"

#include "platform/TextsBuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A saved password and the line end an editor may have added.
constexpr qsizetype MaxFileBytes = PasswordStore::FieldSize + 2;

// The text of a password field: up to the first NUL, at most FieldSize
// bytes, without a character cut in half at the end.
QByteArray fieldText(QByteArrayView field)
{
    field = field.first(std::min(field.size(), PasswordStore::FieldSize));
    const qsizetype nul = field.indexOf('\0');
    const QByteArrayView text = nul < 0 ? field : field.first(nul);
    return text.first(TextsBuffer::Utf8PrefixLength(text, PasswordStore::FieldSize)).toByteArray();
}

enum class FileRead { Read, Missing, Damaged, Failed };

// The store's bytes, read only from a regular file of at most MaxFileBytes:
// a link is not followed, and a FIFO or device at the path is not waited on.
FileRead readStoreFile(const QString &path, QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileRead::Missing : errno == ELOOP ? FileRead::Damaged : FileRead::Failed;
    struct stat info
    { };
    FileRead result = FileRead::Read;
    if (::fstat(fd, &info) != 0)
        result = FileRead::Failed;
    else if (!S_ISREG(info.st_mode) || info.st_size > MaxFileBytes)
        result = FileRead::Damaged;
    if (result == FileRead::Read) {
        bytes.resize(MaxFileBytes + 1);
        const ssize_t got = ::read(fd, bytes.data(), size_t(bytes.size()));
        if (got < 0)
            result = FileRead::Failed;
        else if (got > MaxFileBytes)
            result = FileRead::Damaged; // grew since the check
        else
            bytes.resize(got);
    }
    ::close(fd);
    return result;
#else
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return FileRead::Missing;
    if (info.isSymLink() || !info.isFile() || info.size() > MaxFileBytes)
        return FileRead::Damaged;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileRead::Failed;
    bytes = file.read(MaxFileBytes + 1);
    return bytes.size() > MaxFileBytes ? FileRead::Damaged : FileRead::Read;
#endif
}

// The stored password, or an empty text when the bytes are not one this
// store could have written: at most FieldSize bytes of UTF-8 without control
// characters, optionally followed by one line end.
QByteArray storedPassword(QByteArray bytes)
{
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.size() > PasswordStore::FieldSize)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return {};
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return {};
    return bytes;
}

bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // A link or a special file at the path is replaced, never written through.
    const QFileInfo existing(path);
    if ((existing.isSymLink() || (existing.exists() && !existing.isFile() && !existing.isDir()))
        && !QFile::remove(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the new file before anything is written into it.
    file.setPermissions(OwnerOnly);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    return QFile::setPermissions(path, OwnerOnly);
}

} // namespace

namespace PasswordStore {

QString FilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/velmora/password");
}

} // namespace PasswordStore

qint32 VCI_ReadPwd(char *buffer21)
{
    if (!buffer21)
        return VciStatus::BadArgument;
    buffer21[0] = '\0';
    QByteArray bytes;
    switch (readStoreFile(PasswordStore::FilePath(), bytes)) {
    case FileRead::Missing: return VciStatus::NoPassword;
    case FileRead::Failed: return VciStatus::StoreFailed;
    case FileRead::Damaged: return VciStatus::StoreDamaged;
    case FileRead::Read: break;
    }
    if (bytes.isEmpty())
        return VciStatus::NoPassword;
    const QByteArray text = storedPassword(bytes);
    if (text.isEmpty())
        return VciStatus::StoreDamaged;
    TextsBuffer::CopyUtf8(text, buffer21, PasswordStore::FieldSize + 1);
    return VciStatus::Ok;
}

qint32 VCI_SavePwd(const char *buffer20, qint32 len)
{
    if (!buffer20 || len < 0 || len > PasswordStore::FieldSize)
        return VciStatus::BadArgument;
    const QByteArray text = fieldText(QByteArrayView(buffer20, PasswordStore::FieldSize));
    // Only what the next read gives back whole is saved: not broken UTF-8,
    // not control characters.
    if (text.isEmpty() || storedPassword(text) != text)
        return VciStatus::BadArgument;
    return writeOwnerOnly(PasswordStore::FilePath(), text) ? VciStatus::Ok : VciStatus::StoreFailed;
}
