// velmora-cli report against the simulator program: a 255-cell pack with a
// protection held on and 100 stored alarm records gives a PDF in the chosen
// language with every section and the records' summary; without a display
// (the tool draws offscreen); a pack that does not answer still gives a
// report that says so, and a file that cannot be made fails with status 1.

#include "CliRunner.h"
#include "PdfText.h"
#include "SimLauncher.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QtTest>

class tst_CliReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { runner.Environment().remove(QStringLiteral("DISPLAY")); }
    void reportWithRecords();
    void silentPack();
    void missingFolder();

private:
    CliRunner runner;
    QTemporaryDir dir;
};

void tst_CliReport::reportWithRecords()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1", "--cells", "255", "--alarm", "1:14", "--prefill-alarms", "100"}),
             qPrintable(sim.ErrorOutput()));
    const QString file = dir.filePath("pack1.pdf");
    const RCliRun r = runner.Run(
        {"--port", sim.DevicePath(), "--address", "1", "--lang", "zh", "report", file, "--with-records", "--json"},
        180000);
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QCOMPARE(r.FirstJson().value("file").toString(), QFileInfo(file).absoluteFilePath());
    QVERIFY(r.FirstJson().value("pages").toInt() > 2);
    QVERIFY2(r.FirstJson().value("unread").toArray().isEmpty(), r.Describe());
    const QString text = PdfText(file);
    for (const char *fragment :
         {"电池包服务报告", "V255", "短路保护", "电池节数", "记录数：100", "命令行工具不保留运行事件"})
        QVERIFY2(text.contains(QString::fromUtf8(fragment)), fragment);
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliReport::silentPack()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1", "--fault", "no-answer"}), qPrintable(sim.ErrorOutput()));
    const QString file = dir.filePath("silent.pdf");
    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "report", file}, 180000);
    QVERIFY2(r.ExitCode == 0, r.Describe());
    QVERIFY2(r.Err.contains("175--No response"), r.Describe());
    const QString text = PdfText(file);
    QVERIFY(text.contains("Could not be read: 175--No response"));
    QVERIFY(!text.contains("Pack voltage"));
    QCOMPARE(sim.Stop(), 0);
}

void tst_CliReport::missingFolder()
{
    SimLauncher sim;
    QVERIFY2(sim.Start({"--fast", "--packs", "1"}), qPrintable(sim.ErrorOutput()));
    const RCliRun r = runner.Run({"--port", sim.DevicePath(), "report", dir.filePath("none/r.pdf")});
    QVERIFY2(r.ExitCode == 1, r.Describe());
    QVERIFY2(r.Err.contains("could not be written"), r.Describe());
    QCOMPARE(sim.Stop(), 0);
}

QTEST_GUILESS_MAIN(tst_CliReport)
#include "tst_CliReport.moc"
