/*
 * Runs the simulator as a child process. Start launches it and reads standard output up to the
 * first newline, taking that line as the device path. Stop terminates the process and collects its
 * standard error into a buffer that ErrorOutput keeps adding to.
 */
#include "SimLauncher.h"

#include <QDeadlineTimer>

SimLauncher::~SimLauncher()
{
    if (Proc.state() != QProcess::NotRunning)
        Stop();
}

QString SimLauncher::ProgramPath()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_SIM");
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef VELMORA_SIM_PATH
    return QStringLiteral(VELMORA_SIM_PATH);
#else
    return QStringLiteral("velmora-sim");
#endif
}

bool SimLauncher::Start(const QStringList &arguments, int timeoutMs)
{
    // Clearing first keeps the path and error text of an earlier run out of this one.
    Device.clear();
    Stderr.clear();
    Proc.setProgram(ProgramPath());
    Proc.setArguments(arguments);
    Proc.start();
    if (!Proc.waitForStarted(timeoutMs))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired() && Proc.state() == QProcess::Running) {
        // The wait is at least 1 ms, so an expired deadline never becomes a negative timeout,
        // which would wait without limit.
        Proc.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        out += Proc.readAllStandardOutput();
    }
    const qsizetype end = out.indexOf('\n');
    // A missing newline or an empty first line is a failure: end 0 would give an empty path.
    if (end <= 0)
        return false;
    Device = QString::fromLocal8Bit(out.left(end)).trimmed();
    return !Device.isEmpty();
}

int SimLauncher::Stop(int timeoutMs)
{
    if (Proc.state() == QProcess::NotRunning)
        return -1;
    Proc.terminate(); // SIGTERM
    if (!Proc.waitForFinished(timeoutMs)) {
        // A killed process reports -1 even when the second wait sees it end.
        Proc.kill();
        Proc.waitForFinished(timeoutMs);
        return -1;
    }
    Stderr += Proc.readAllStandardError();
    // A crash also gives -1, since the exit code means nothing then.
    return Proc.exitStatus() == QProcess::NormalExit ? Proc.exitCode() : -1;
}

QString SimLauncher::ErrorOutput()
{
    Stderr += Proc.readAllStandardError();
    return QString::fromLocal8Bit(Stderr);
}
