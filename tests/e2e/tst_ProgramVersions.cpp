// The three programs as a user or a packaging script calls them without a
// display: --version prints the project's version and exits 0, the window's
// --help lists its options, and an option the window does not know is
// refused with exit status 2 instead of a window (or a crash for want of a
// display).

#include <QProcess>
#include <QtTest>

#ifndef VELMORA_SIM_PATH
// These fallbacks apply only when the build does not define the paths; QProcess then looks up the
// bare name on PATH.
#define VELMORA_SIM_PATH "velmora-sim"
#endif
#ifndef VELMORA_PATH
#define VELMORA_PATH "velmora"
#endif
#ifndef VELMORA_CLI_PATH
#define VELMORA_CLI_PATH "velmora-cli"
#endif

namespace {

// ExitCode stays -1 when the program did not finish in time or did not exit normally, and Out and
// Err are then left empty.
struct RRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs a program with no display of any kind.
RRun run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed along with the display variables so that nothing can point the
    // program at a working platform, such as offscreen drawing.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    RRun r;
    // Waits up to two minutes; a timeout or a crash returns the -1 result instead of partial
    // output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.ExitCode = p.exitCode();
    r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.Err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

class tst_ProgramVersions : public QObject
{
    Q_OBJECT

private slots:
    void versionIsTheProjects_data();
    void versionIsTheProjects();
    void windowHelp();
    void windowRefusesWhatItDoesNotKnow_data();
    void windowRefusesWhatItDoesNotKnow();
};

void tst_ProgramVersions::versionIsTheProjects_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::newRow("window") << QStringLiteral(VELMORA_PATH) << QStringLiteral("velmora");
    QTest::newRow("command line") << QStringLiteral(VELMORA_CLI_PATH) << QStringLiteral("velmora-cli");
    QTest::newRow("simulator") << QStringLiteral(VELMORA_SIM_PATH) << QStringLiteral("velmora-sim");
}

void tst_ProgramVersions::versionIsTheProjects()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    const RRun r = run(program, {QStringLiteral("--version")});
    QCOMPARE(r.ExitCode, 0);
    // VELMORA_EXPECTED_VERSION has no fallback here, so the build must define it; stdout, trimmed,
    // must be exactly the program name, a space and that version.
    QCOMPARE(r.Out.trimmed(), name + QLatin1Char(' ') + QStringLiteral(VELMORA_EXPECTED_VERSION));
}

void tst_ProgramVersions::windowHelp()
{
    const RRun r = run(QStringLiteral(VELMORA_PATH), {QStringLiteral("--help")});
    QCOMPARE(r.ExitCode, 0);
    // Help goes to stdout and starts with the usage line; the three options checked next must all
    // be listed.
    QVERIFY2(r.Out.startsWith(QStringLiteral("usage: velmora")), qPrintable(r.Out));
    for (const char *option : {"--help", "--version", "--lang"})
        QVERIFY2(r.Out.contains(QLatin1String(option)), option);
}

void tst_ProgramVersions::windowRefusesWhatItDoesNotKnow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    // Each row must be refused: an unknown option, an argument the window does not take, and a
    // language it does not know.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")} << QStringLiteral("colour");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("pack.prt")} << QStringLiteral("pack.prt");
    QTest::newRow("unknown language") << QStringList{QStringLiteral("--lang"), QStringLiteral("fr")}
                                      << QStringLiteral("fr");
}

void tst_ProgramVersions::windowRefusesWhatItDoesNotKnow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const RRun r = run(QStringLiteral(VELMORA_PATH), arguments);
    // Status 2 with nothing on stdout; stderr must name the refused argument and point the user to
    // --help.
    QCOMPARE(r.ExitCode, 2);
    QVERIFY(r.Out.isEmpty());
    QVERIFY2(r.Err.contains(named) && r.Err.contains(QStringLiteral("--help")), qPrintable(r.Err));
}

QTEST_GUILESS_MAIN(tst_ProgramVersions)
#include "tst_ProgramVersions.moc"
