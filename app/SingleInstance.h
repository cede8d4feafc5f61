#pragma once
// TSingleInstance: the lock that lets only one copy of the program run. It is
// a lock file named after the program title in the user's runtime folder (the
// temporary folder when there is none). The file records the owner's process,
// so a lock left behind by a run that crashed is recognised as stale and
// taken over instead of blocking every later start.

#include <QLockFile>
#include <QString>

class TSingleInstance
{
public:
    explicit TSingleInstance(const QString &title);
    TSingleInstance(const TSingleInstance &) = delete;
    TSingleInstance &operator=(const TSingleInstance &) = delete;

    // True when this object now holds the lock; false while another running
    // process (or another holder in this process) has it.
    bool TryLock();
    bool IsLocked() const { return Lock.isLocked(); }
    QString LockPath() const { return Path; }

    // Lock file path for a title: unsafe characters of the title become '_'.
    static QString LockPathFor(const QString &title);

private:
    QString Path;
    QLockFile Lock;
};
