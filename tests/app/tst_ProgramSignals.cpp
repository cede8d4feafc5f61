// The window program run as the user runs it, against the simulator: its
// real-time log survives a kill (every row that reached the screen is in the
// file) and the killed run does not block the next start, and SIGTERM or SIGINT end it as a confirmed close does (logs
// complete in the Data folder, normal exit).

#include "SimLauncher.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QString programPath()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_WINDOW");
    if (!fromEnv.isEmpty())
        return fromEnv;
#ifdef VELMORA_PATH
    return QStringLiteral(VELMORA_PATH);
#else
    return QStringLiteral("velmora");
#endif
}

} // namespace

class tst_ProgramSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedProgramKeepsItsLoggedRows();
    void terminationClosesAsConfirmed_data();
    void terminationClosesAsConfirmed();

private:
    // Starts the window on the simulator's port with a fresh home folder.
    void startProgram(QProcess &program, const QTemporaryDir &home);
    // Waits until the log file of pack 1 holds at least `rows` records; its path in `path`.
    void waitForRows(const QTemporaryDir &home, int rows, QString &path);

    SimLauncher sim;
    QTemporaryDir config;
    QTemporaryDir runtime;
};

void tst_ProgramSignals::initTestCase()
{
    QVERIFY(QFile::exists(programPath()));
    QVERIFY(sim.Start({QStringLiteral("--packs"), QStringLiteral("1"), QStringLiteral("--fast")}));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_ProgramSignals::startProgram(QProcess &program, const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_HOME"), home.path());
    env.insert(QStringLiteral("VELMORA_PORTS"), sim.DevicePath());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // The single-instance lock lives here: other runs on this machine do not matter.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(programPath(), {});
    QVERIFY(program.waitForStarted(30000));
}

void tst_ProgramSignals::waitForRows(const QTemporaryDir &home, int rows, QString &path)
{
    const QDir data(QDir(home.path()).filePath(QStringLiteral("Data")));
    const auto enough = [&] {
        const QStringList files = data.entryList({QStringLiteral("1_*.csv")}, QDir::Files);
        if (files.isEmpty())
            return false;
        path = data.filePath(files.constFirst());
        return TestFiles::ReadLines(path).Lines.size() >= 1 + rows;
    };
    QTRY_VERIFY_WITH_TIMEOUT(enough(), 120000);
}

void tst_ProgramSignals::killedProgramKeepsItsLoggedRows()
{
    QTemporaryDir home;
    QProcess program;
    startProgram(program, home);
    QString path;
    waitForRows(home, 3, path);
    if (QTest::currentTestFailed())
        return;
    const int seen = int(TestFiles::ReadLines(path).Lines.size()) - 1;
    program.kill(); // SIGKILL: no handler runs
    QVERIFY(program.waitForFinished(30000));

    const TestFiles::RTextLines log = TestFiles::ReadLines(path);
    QVERIFY(log.Lines.size() >= 1 + seen);
    QVERIFY(log.Lines[0].startsWith(QStringLiteral("PackNo,")));
    // Every row reached the file whole: rows are written in one piece.
    QVERIFY(log.EndsWithLineEnd);
    for (qsizetype i = 1; i < log.Lines.size(); ++i) {
        const QStringList cells = log.Lines[i].split(u',');
        QCOMPARE(cells.size(), 318);
        QCOMPARE(cells[0], QStringLiteral("01"));
    }

    // The killed run's single-instance lock does not stop the next start:
    // the new run polls and logs again.
    const QDir data(QFileInfo(path).path());
    const auto rowsLogged = [&data] {
        qsizetype rows = 0;
        for (const QString &file : data.entryList({QStringLiteral("1_*.csv")}, QDir::Files))
            rows += TestFiles::ReadLines(data.filePath(file)).Lines.size();
        return rows;
    };
    const qsizetype before = rowsLogged();
    QProcess next;
    startProgram(next, home);
    QTRY_VERIFY_WITH_TIMEOUT(rowsLogged() > before, 120000);
    QCOMPARE(next.state(), QProcess::Running);
    next.kill();
    QVERIFY(next.waitForFinished(30000));
}

void tst_ProgramSignals::terminationClosesAsConfirmed_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void tst_ProgramSignals::terminationClosesAsConfirmed()
{
    QFETCH(int, signal);
    QTemporaryDir home;
    QProcess program;
    startProgram(program, home);
    QString live;
    waitForRows(home, 3, live);
    if (QTest::currentTestFailed())
        return;
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // The log is complete: one file of pack 1 under the name of its completion.
    const QDir data(QDir(home.path()).filePath(QStringLiteral("Data")));
    const QStringList files = data.entryList({QStringLiteral("*.csv")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^1_\\d{14}(_\\d+)?\\.csv$")).match(files[0]).hasMatch());
    const TestFiles::RTextLines log = TestFiles::ReadLines(data.filePath(files[0]));
    QVERIFY(log.EndsWithLineEnd);
    QVERIFY(log.Lines.size() >= 1 + 3);
    Q_UNUSED(live);
}

QTEST_GUILESS_MAIN(tst_ProgramSignals)
#include "tst_ProgramSignals.moc"
