#include "platform/PasswordStore.h"

#include "model/UPSInterface.h"
#include "platform/TextsBuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The text of a password field: up to the first NUL, at most FieldSize
// bytes, without a character cut in half at the end.
QByteArray fieldText(QByteArrayView field)
{
    field = field.first(std::min(field.size(), PasswordStore::FieldSize));
    const qsizetype nul = field.indexOf('\0');
    const QByteArrayView text = nul < 0 ? field : field.first(nul);
    return text.first(TextsBuffer::Utf8PrefixLength(text, PasswordStore::FieldSize)).toByteArray();
}

bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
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
    QFile file(PasswordStore::FilePath());
    if (!file.exists())
        return VciStatus::NoPassword;
    if (!file.open(QIODevice::ReadOnly))
        return VciStatus::StoreFailed;
    // A hand-edited file may be longer than a field; only the field's worth counts.
    const QByteArray text = fieldText(file.read(PasswordStore::FieldSize));
    if (text.isEmpty())
        return VciStatus::NoPassword;
    TextsBuffer::CopyUtf8(text, buffer21, PasswordStore::FieldSize + 1);
    return VciStatus::Ok;
}

qint32 VCI_SavePwd(const char *buffer20, qint32 len)
{
    if (!buffer20 || len < 0 || len > PasswordStore::FieldSize)
        return VciStatus::BadArgument;
    const QByteArray text = fieldText(QByteArrayView(buffer20, PasswordStore::FieldSize));
    if (text.isEmpty())
        return VciStatus::BadArgument;
    return writeOwnerOnly(PasswordStore::FilePath(), text) ? VciStatus::Ok : VciStatus::StoreFailed;
}
