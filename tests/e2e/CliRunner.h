#pragma once
// Runs the velmora-cli program as a child process for end-to-end tests and
// collects its exit status, output and JSON lines. Port numbers of the
// devices it registers go to a temporary configuration folder, and what it
// keeps in its data folder (the MQTT gateway's record) to a temporary data
// folder, never the user's; runs of one CliRunner share both.
//
// The program is found through the environment variable VELMORA_CLI when set,
// else at the path the build compiled in (VELMORA_CLI_PATH).

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

struct RCliRun
{
    bool Finished = false;
    int ExitCode = -1;
    QString Out;
    QString Err;

    // Every line of standard output that is a JSON object, in order.
    std::vector<QJsonObject> Json() const
    {
        std::vector<QJsonObject> objects;
        for (const QString &line : Out.split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8());
            if (doc.isObject())
                objects.push_back(doc.object());
        }
        return objects;
    }
    QJsonObject FirstJson() const
    {
        const auto all = Json();
        return all.empty() ? QJsonObject() : all.front();
    }
    // For failure messages.
    QByteArray Describe() const
    {
        return QStringLiteral("exit %1\nstdout: %2\nstderr: %3")
            .arg(ExitCode)
            .arg(Out.left(2000), Err.left(2000))
            .toUtf8();
    }
};

class CliRunner
{
public:
    static QString ProgramPath()
    {
        const QString fromEnv = qEnvironmentVariable("VELMORA_CLI");
        if (!fromEnv.isEmpty())
            return fromEnv;
#ifdef VELMORA_CLI_PATH
        return QStringLiteral(VELMORA_CLI_PATH);
#else
        return QStringLiteral("velmora-cli");
#endif
    }

    CliRunner()
    {
        Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config.path());
        Env.insert(QStringLiteral("XDG_DATA_HOME"), Data.path());
        Env.remove(QStringLiteral("CREDENTIALS_DIRECTORY"));
        Env.remove(QStringLiteral("VELMORA_PORTS"));
    }

    QProcessEnvironment &Environment() { return Env; }
    // The configuration folder the program is given (ports.ini lives below it).
    QString ConfigPath() const { return Config.path(); }
    // The data folder the program is given.
    QString DataPath() const { return Data.path(); }

    // Starts the program; the caller waits for it.
    void Start(QProcess &p, const QStringList &arguments) const
    {
        p.setProcessEnvironment(Env);
        p.start(ProgramPath(), arguments);
    }

    RCliRun Run(const QStringList &arguments, int timeoutMs = 60000) const
    {
        QProcess p;
        Start(p, arguments);
        RCliRun r;
        r.Finished = p.waitForFinished(timeoutMs);
        if (!r.Finished) {
            p.kill();
            p.waitForFinished();
        }
        r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.Out = QString::fromUtf8(p.readAllStandardOutput());
        r.Err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private:
    QTemporaryDir Config;
    QTemporaryDir Data;
    QProcessEnvironment Env;
};
