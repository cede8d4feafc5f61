#pragma once
// Starts the velmora-sim program as a child process for end-to-end tests,
// reads the device path it prints, and stops it with SIGTERM.
//
// The program is found through the environment variable VELMORA_SIM when set,
// else at the path the build compiled in (VELMORA_SIM_PATH).

#include <QProcess>
#include <QString>
#include <QStringList>

class SimLauncher
{
public:
    static QString ProgramPath();

    SimLauncher() = default;
    ~SimLauncher();
    SimLauncher(const SimLauncher &) = delete;
    SimLauncher &operator=(const SimLauncher &) = delete;

    // Starts the program with these options and waits (up to timeoutMs) for
    // its device path. False when it did not start or printed no path.
    bool Start(const QStringList &arguments = {}, int timeoutMs = 10000);
    // Sends SIGTERM and waits for the exit; returns the exit code (-1 when it
    // had to be killed or was not running).
    int Stop(int timeoutMs = 10000);

    QString DevicePath() const { return Device; }
    QProcess &Process() { return Proc; }
    // What the program wrote on standard error so far.
    QString ErrorOutput();

private:
    QProcess Proc;
    QString Device;
    QByteArray Stderr;
};
