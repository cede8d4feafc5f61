#pragma once
// TSingleInstance: the lock that lets only one copy of the program run. It is
// named after the program title: a lock file in the user's runtime folder (the
// temporary folder when there is none), or on Windows a mutex of that name.
// The system drops the lock when its holder ends, however it ends, so a run
// that crashed or was killed never blocks a later start (TInstanceLock).

#include "platform/InstanceLock.h"

#include <QString>

class TSingleInstance
{
public:
    explicit TSingleInstance(const QString &title);
    TSingleInstance(const TSingleInstance &) = delete;
    TSingleInstance &operator=(const TSingleInstance &) = delete;

    // True when this object now holds the lock; false while another running
    // process (or another holder in this process) has it.
    bool TryLock() { return Lock.TryLock(); }
    bool IsLocked() const { return Lock.IsLocked(); }
    QString LockPath() const { return Path; }

    // Lock file path for a title: unsafe characters of the title become '_'.
    static QString LockPathFor(const QString &title);

private:
    QString Path;
    TInstanceLock Lock;
};
