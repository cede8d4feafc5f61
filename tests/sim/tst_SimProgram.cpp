// The velmora-sim program as a child process: it prints its device, serves
// the tool through the serial layer, keeps and removes its link, ends cleanly
// on SIGTERM, and refuses bad options.

#include "SimLauncher.h"
#include "link/DevOper.h"
#include "core/UPSDef.h"
#include "platform/SerialPorts.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestSimProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void servesTheToolAndStopsCleanly();
    void faultsFromTheCommandLine();
    void refusesBadOptions();
    void helpExitsCleanly();

private:
    quint8 Exchange(const QString &device, quint8 address, quint8 cid2, std::initializer_list<quint8> info);
};

void TestSimProgram::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so nothing a test writes lands in the
    // user's own; the next check stops every test early when the program is not executable.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QFileInfo(SimLauncher::ProgramPath()).isExecutable(), qPrintable(SimLauncher::ProgramPath()));
}

// Registers the device, opens it and runs one command with a timeout of 1000, closing the port
// afterwards. 0xFF means the device could not be added and 0xFE that it could not be opened; both
// are kept apart from the result codes that the command returns.
quint8 TestSimProgram::Exchange(const QString &device, quint8 address, quint8 cid2, std::initializer_list<quint8> info)
{
    TDevOper op;
    const quint8 port = COM_AddDevice(device);
    if (port == 0)
        return 0xFF;
    op.SetPortNumber(port);
    // Closing first makes each call start from a closed port, whatever an earlier call left
    // behind.
    op.CloseSerial(port);
    op.InitSerial(port);
    if (!op.OpenSerial(port))
        return 0xFE;
    // The lock lives until the function returns, so the whole command runs under it.
    const auto lock = op.LockCommand();
    const quint8 code = op.RunCommand(address, cid2, info, 1000);
    op.CloseSerial(port);
    return code;
}

void TestSimProgram::servesTheToolAndStopsCleanly()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("sim-bus"));
    SimLauncher sim;
    // On a failed start, the program's error output becomes the failure message.
    QVERIFY2(sim.Start({"--packs", "1", "--link", link}), qPrintable(sim.ErrorOutput()));
    QVERIFY(sim.DevicePath().startsWith(QLatin1String("/dev/")));
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.DevicePath());
    // Through the link, paced at 9600 baud.
    QCOMPARE(Exchange(link, 1, 0x42, {1}), quint8(0));
    QCOMPARE(Exchange(link, 2, 0x42, {2}), quint8(0xAF)); // no pack at address 2
    // Stop returns the exit code, 0 for a clean end; afterwards the link must be gone.
    QCOMPARE(sim.Stop(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

void TestSimProgram::faultsFromTheCommandLine()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--fault", "wrong-address", "--fault", "echo"}), qPrintable(sim.ErrorOutput()));
    QCOMPARE(Exchange(sim.DevicePath(), 2, 0x4D, {}), quint8(0x90));
    QCOMPARE(sim.Stop(), 0);
}

void TestSimProgram::refusesBadOptions()
{
    QProcess p;
    // A cell count of 0 is refused with exit code 2 and the option named on standard error.
    p.start(SimLauncher::ProgramPath(), {"--cells", "0"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(p.readAllStandardError().contains("--cells"));
    QVERIFY(p.readAllStandardOutput().isEmpty()); // no device was printed
}

void TestSimProgram::helpExitsCleanly()
{
    QProcess p;
    p.start(SimLauncher::ProgramPath(), {"--help"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    // Help goes to standard output with exit code 0; one option name is enough to show that the
    // list was printed.
    QVERIFY(p.readAllStandardOutput().contains("--prefill-alarms"));
}

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_SimProgram.moc"
