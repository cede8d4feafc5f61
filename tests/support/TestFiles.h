#pragma once
// Files for tests: a file read or written whole, and the lines of a text file
// the programs write (UTF-8 with a byte-order mark, CR LF line ends).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TestFiles {

// The whole file; empty when it cannot be read.
QByteArray ReadBytes(const QString &path);
// Makes `bytes` the whole file; the test fails when it cannot be written.
void WriteBytes(const QString &path, const QByteArray &bytes);

// The lines of a text file without the byte-order mark and the line ends.
struct RTextLines
{
    QStringList Lines;
    bool EndsWithLineEnd = false; // false for a last line cut short
};
RTextLines ReadLines(const QString &path);

} // namespace TestFiles
