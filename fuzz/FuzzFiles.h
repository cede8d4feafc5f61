#pragma once
// What the file fuzzers share: a scratch folder in memory (/dev/shm when it
// exists) for the files a target must read by name, and writing the fuzz
// input there with a fresh modification time, so a reader that caches by
// size and time (QSettings) reads every input anew.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzFiles {

// The scratch folder of this process, made on first use.
QString Folder();
// Writes the bytes to `path` (its folder made as needed) with a modification
// time that no earlier call gave.
void Write(const QString &path, const QByteArray &bytes);
inline QByteArray Bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzFiles
