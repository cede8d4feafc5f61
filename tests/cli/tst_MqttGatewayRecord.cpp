// The gateway's record of its name and retained topics: kept across runs in
// a real file, one per port, written whole, and a damaged file is reported
// and replaced rather than trusted.

#include "cli/MqttGatewayRecord.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class tst_MqttGatewayRecord : public QObject
{
    Q_OBJECT

private slots:
    void keptAcrossRuns();
    void missingFileIsEmpty();
    void damagedFileIsReportedAndReplaced();
    void unwritableFolderIsReported();
    void filePerPort();
};

void tst_MqttGatewayRecord::keptAcrossRuns()
{
    QTemporaryDir dir;
    // The "sub" folder does not exist yet in the fresh temporary directory, so Save must create
    // the missing parent folder for this test to pass.
    const QString file = dir.filePath("sub/port.json");
    {
        // The record lives in its own block and is destroyed before the second instance opens the
        // file, so only what Save wrote can reach the new instance.
        TMqttGatewayRecord r(file);
        // Loading a file that is not there yet gives an empty string, meaning no error.
        QCOMPARE(r.Load(), QString());
        r.SetDerivedName("VLM-01");
        r.Add("velmora/VLM-01/status");
        r.Add("homeassistant/sensor/velmora_VLM-01_pack1/voltage/config");
        r.Add("homeassistant/sensor/velmora_VLM-01_pack2/voltage/config");
        // Removing a topic that was added takes it out again, so two of the three added topics are
        // expected after the reload.
        r.Remove("homeassistant/sensor/velmora_VLM-01_pack2/voltage/config");
        QCOMPARE(r.Save(), QString());
    }
    TMqttGatewayRecord again(file);
    QCOMPARE(again.Load(), QString());
    QCOMPARE(again.DerivedName(), QStringLiteral("VLM-01"));
    // Retained is compared as a std::set, so only which topics were saved matters, not their
    // order.
    QCOMPARE(
        again.Retained(),
        (std::set<QByteArray>{"velmora/VLM-01/status", "homeassistant/sensor/velmora_VLM-01_pack1/voltage/config"}));
}

void tst_MqttGatewayRecord::missingFileIsEmpty()
{
    QTemporaryDir dir;
    TMqttGatewayRecord r(dir.filePath("none.json"));
    QCOMPARE(r.Load(), QString());
    QVERIFY(r.DerivedName().isEmpty());
    QVERIFY(r.Retained().empty());
    // Nothing changed: nothing written.
    QCOMPARE(r.Save(), QString());
    QVERIFY(!QFile::exists(dir.filePath("none.json")));
}

void tst_MqttGatewayRecord::damagedFileIsReportedAndReplaced()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("port.json");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The JSON breaks off inside a string, so the file cannot be parsed as a record.
    f.write("{\"name\": \"VLM");
    f.close();
    TMqttGatewayRecord r(file);
    QVERIFY(r.Load().contains("not a gateway record"));
    // After a failed load the record starts empty; nothing from the damaged content is kept.
    QVERIFY(r.DerivedName().isEmpty());
    r.SetDerivedName("B");
    // Saving over the damaged file succeeds and the next Load reads it without error, so the file
    // was rewritten whole.
    QCOMPARE(r.Save(), QString());
    TMqttGatewayRecord again(file);
    QCOMPARE(again.Load(), QString());
    QCOMPARE(again.DerivedName(), QStringLiteral("B"));
}

void tst_MqttGatewayRecord::unwritableFolderIsReported()
{
    QTemporaryDir dir;
    // A plain file stands where the record needs a folder, so the parent path of the record cannot
    // be created.
    QFile blocker(dir.filePath("plain-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TMqttGatewayRecord r(dir.filePath("plain-file/port.json"));
    // A name is set so that Save has a change to write; with nothing changed Save writes nothing,
    // as missingFileIsEmpty shows, and could not fail.
    r.SetDerivedName("A");
    QVERIFY(r.Save().contains("cannot write"));
}

void tst_MqttGatewayRecord::filePerPort()
{
    // Test mode points QStandardPaths at test locations, so the user's own folders are not
    // touched.
    QStandardPaths::setTestModeEnabled(true);
    const QString usb0 = TMqttGatewayRecord::FileFor("/dev/ttyUSB0");
    // Each "/" in the port name becomes "_" and the leading one is dropped: "/dev/ttyUSB0" gives
    // "dev_ttyUSB0.json".
    QVERIFY(usb0.endsWith("/velmora/mqtt/dev_ttyUSB0.json"));
    QVERIFY(usb0 != TMqttGatewayRecord::FileFor("/dev/ttyUSB1"));
    // A space becomes "_" as well: "port 3" gives "port_3.json".
    QVERIFY(TMqttGatewayRecord::FileFor("port 3").endsWith("/port_3.json"));
}

QTEST_GUILESS_MAIN(tst_MqttGatewayRecord)
#include "tst_MqttGatewayRecord.moc"
