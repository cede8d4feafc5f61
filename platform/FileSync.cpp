#include "platform/FileSync.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace FileSync {

void SyncData(QFile &file)
{
#ifdef Q_OS_WIN
    // QFile does not hand out its Windows handle; the file's cached data is
    // written through by a flush on any handle of the file.
    const QString native = QDir::toNativeSeparators(file.fileName());
    HANDLE h = ::CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    ::FlushFileBuffers(h);
    ::CloseHandle(h);
#else
    if (file.handle() >= 0)
        ::fdatasync(file.handle());
#endif
}

} // namespace FileSync
