#pragma once
// Files the program reads or writes by a name the user gave (--trace, --csv,
// a download or parameter file, BMS.ini, a log to open) must be regular
// files: a FIFO or a device at that name would make an ordinary open wait
// for a peer that never comes, and a write would go to the device. These
// helpers open without waiting and refuse anything but a regular file, with
// a message that names the file and the reason.

#include <QIODevice>
#include <QString>

class QFile;

namespace RegularFile {

// Empty when `path` is a regular file or names nothing yet; else why it
// cannot be used as a file ("is a folder", "is not a regular file").
QString Problem(const QString &path);

// Opens `file` (its name set) in `mode` without ever waiting on a FIFO or a
// device: anything but a regular file is refused. A write mode creates a
// missing file. Empty text when open, else the reason (the system's or "It
// is not a regular file."), as QFile::errorString() would give it. The file
// is opened through its handle, so QFile forgets its name: keep it yourself.
QString Open(QFile &file, QIODevice::OpenMode mode);

// Checks before a long run that `path` can be written later: not a folder or
// special file, its folder exists and takes a new file. Nothing is left
// behind: a file created for the check is removed again. Empty text when it
// can, else the message.
QString CheckWritable(const QString &path);

} // namespace RegularFile
