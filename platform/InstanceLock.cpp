#include "platform/InstanceLock.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

TInstanceLock::TInstanceLock(const QString &path) : Path(path) { }

#ifdef Q_OS_WIN

bool TInstanceLock::TryLock()
{
    if (Held)
        return true;
    // "Local\": one copy per logged-on session, as one lock file per user.
    const QString name = QStringLiteral("Local\\velmora-") + QFileInfo(Path).fileName();
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.utf16()));
    if (!mutex)
        return false;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    Mutex = mutex;
    Held = true;
    return true;
}

TInstanceLock::~TInstanceLock()
{
    if (Mutex)
        ::CloseHandle(static_cast<HANDLE>(Mutex));
}

#else

bool TInstanceLock::TryLock()
{
    if (Held)
        return true;
    const QByteArray native = QFile::encodeName(Path);
    // Close-on-exec: a program started from here must not keep the lock alive.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // A lock of another open of the file, in this process or another, refuses this one.
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return false;
    }
    Fd = fd;
    Held = true;
    return true;
}

TInstanceLock::~TInstanceLock()
{
    // The file stays: removing it could let a starting copy lock a file
    // that another one is about to replace.
    if (Fd >= 0)
        ::close(Fd);
}

#endif
