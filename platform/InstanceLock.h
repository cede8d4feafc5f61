#pragma once
// TInstanceLock: a lock that the system itself drops when the process ends,
// however it ends (crash, kill, power loss of a session), so a lock left
// behind can never block a later start. Off Windows it is flock() on a file
// kept open by the process; on Windows a named mutex of the user's session.
// Within one process a second lock of the same name is refused as well.

#include <QString>

class TInstanceLock
{
public:
    // path: the lock file (off Windows); its file name also names the mutex
    // on Windows.
    explicit TInstanceLock(const QString &path);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    // True when this object now holds the lock; false while any other holder has it.
    bool TryLock();
    bool IsLocked() const { return Held; }

private:
    QString Path;
    bool Held = false;
#ifdef Q_OS_WIN
    void *Mutex = nullptr;
#else
    int Fd = -1;
#endif
};
