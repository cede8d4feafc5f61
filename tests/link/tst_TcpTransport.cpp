// The TCP transport through the port layer against the simulator served
// over TCP in this process (a serial device server on 127.0.0.1): the same
// values as over a pseudo-terminal, late answers kept out, trace and
// statistics, addresses that cannot be reached or read, and a connection
// the server drops in the middle of a session.

#include "SimBus.h"
#include "link/DevOper.h"
#include "link/LinkTrace.h"
#include "core/UPSDef.h"
#include "platform/SerialPorts.h"
#include "platform/TcpEndpoint.h"
#include "platform/TcpLine.h"
#include "sim/SimEngine.h"
#include "sim/SimTcpServer.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

TSimConfig heldPacks()
{
    TSimConfig config;
    config.Packs = {TSimPackConfig{1, 16, 4}, TSimPackConfig{2, 15, 4}};
    config.Hold = true;
    config.RecordIntervalS = 0;
    return config;
}

bool sameValues(RPackAnalog got, const RPackAnalog &truth)
{
    got.UpdateTime = truth.UpdateTime; // the time of the read
    return got == truth;
}

// A port on 127.0.0.1 where nothing listens (taken, then given back).
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The addresses kept in ports.ini, by number.
QMap<QString, QVariant> keptAddresses()
{
    QSettings store(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velmora/ports.ini",
                    QSettings::IniFormat);
    store.beginGroup("Tcp");
    QMap<QString, QVariant> kept;
    for (const QString &key : store.childKeys())
        kept[key] = store.value(key);
    return kept;
}

} // namespace

class tst_TcpTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addresses_data();
    void addresses();
    void addressKeepsItsNumber();
    void pollValuesEqualTheSerialPoll();
    void lateAnswerNeverTakenForTheNext();
    void traceAndStatistics();
    void unreachableAddressesSayWhy_data();
    void unreachableAddressesSayWhy();
    void droppedConnectionFailsThenReconnects();

private:
    bool openTcp();
    quint8 readAnalog(quint8 pack, RPackAnalog &values);

    QTemporaryDir config;
    std::unique_ptr<TSimEngine> engine;
    std::unique_ptr<TSimTcpServer> server;
    TDevOper op;
    TLinkTrace trace;
    quint8 port = 0;
};

void tst_TcpTransport::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    op.SetTrace(trace);
}

void tst_TcpTransport::init()
{
    engine = std::make_unique<TSimEngine>(heldPacks());
    RSimTcpOptions options;
    options.TurnaroundMs = 0;
    server = std::make_unique<TSimTcpServer>(*engine, options);
    QString error;
    QVERIFY2(server->Start(&error), qPrintable(error));
    QVERIFY2(openTcp(), qPrintable(server->Address()));
}

void tst_TcpTransport::cleanup()
{
    if (port != 0)
        op.CloseSerial(port);
    server.reset();
    engine.reset();
}

bool tst_TcpTransport::openTcp()
{
    port = COM_AddDevice(server->Address());
    if (port < ComPortRange::FirstNetwork)
        return false;
    op.SetPortNumber(port);
    op.CloseSerial(port);
    op.InitSerial(port);
    return op.OpenSerial(port) && op.IsSerialOpen(port);
}

quint8 tst_TcpTransport::readAnalog(quint8 pack, RPackAnalog &values)
{
    std::array<RPackAnalog, MaxPacks> records{};
    const quint8 code = op.ReadAnalogData(pack, pack, records);
    values = records[pack - 1];
    return code;
}

void tst_TcpTransport::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name"); // empty: not an address
    QTest::newRow("IPv4") << "tcp://192.168.1.20:4001"
                          << "tcp://192.168.1.20:4001";
    QTest::newRow("scheme in capitals, name lower-cased") << " TCP://Rack-7.Site.example:23 "
                                                          << "tcp://rack-7.site.example:23";
    QTest::newRow("IPv6 in brackets") << "tcp://[::1]:4001"
                                      << "tcp://[::1]:4001";
    QTest::newRow("highest port") << "tcp://host:65535"
                                  << "tcp://host:65535";
    QTest::newRow("no port") << "tcp://host"
                             << "";
    QTest::newRow("empty port") << "tcp://host:"
                                << "";
    QTest::newRow("port 0") << "tcp://host:0"
                            << "";
    QTest::newRow("port too high") << "tcp://host:65536"
                                   << "";
    QTest::newRow("port not a number") << "tcp://host:40a1"
                                       << "";
    QTest::newRow("no host") << "tcp://:4001"
                             << "";
    QTest::newRow("space in the host") << "tcp://ho st:4001"
                                       << "";
    QTest::newRow("path after the port") << "tcp://host:4001/x"
                                         << "";
    QTest::newRow("IPv6 without brackets") << "tcp://::1:4001"
                                           << "";
    QTest::newRow("IPv4 out of range") << "tcp://10.0.0.300:4001"
                                       << "";
    QTest::newRow("another scheme") << "udp://host:4001"
                                    << "";
}

void tst_TcpTransport::addresses()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    const std::optional<RTcpEndpoint> endpoint = TcpEndpoint::Parse(text);
    QCOMPARE(endpoint ? endpoint->Name() : QString(), name);
    // What the port layer makes of it: a number for an address, else the
    // reason (any other text is a device path, not looked at here).
    if (!TcpEndpoint::IsTcpName(text)) {
        QCOMPARE(COM_AddressFailure(text), ComOpenFailure::None);
        return;
    }
    const quint8 number = COM_AddDevice(text);
    if (name.isEmpty()) {
        QCOMPARE(number, quint8(0));
        QCOMPARE(COM_AddressFailure(text), ComOpenFailure::BadAddress);
    } else {
        QVERIFY(number >= ComPortRange::FirstNetwork && number <= ComPortRange::Last);
        QCOMPARE(COM_DeviceName(number), name);
    }
}

void tst_TcpTransport::addressKeepsItsNumber()
{
    // Written another way, the address is the same port; once it has
    // connected it is listed and kept in ports.ini for the next start.
    const QString upper = server->Address().toUpper();
    QCOMPARE(COM_AddDevice(upper), port);
    std::array<quint8, 16> listed{};
    qint32 count = 0;
    COM_FindSerial(listed.data(), &count);
    QVERIFY(std::find(listed.begin(), listed.begin() + count, port) != listed.begin() + count);
    const QString ini = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/velmora/ports.ini";
    QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Tcp/%1").arg(port)).toString(),
             server->Address());
    // Serial port numbers are not taken by addresses.
    QVERIFY(port > ComPortRange::LastSerial);
}

void tst_TcpTransport::pollValuesEqualTheSerialPoll()
{
    // The same engine on a pseudo-terminal: both transports read the same values.
    TSimPtyServer pty(*engine, SimBus::FastOptions());
    QString error;
    QVERIFY2(pty.Start(&error), qPrintable(error));
    const quint8 serial = COM_AddDevice(pty.DevicePath());
    QVERIFY(serial >= 1 && serial <= ComPortRange::LastSerial);
    for (quint8 pack : {quint8(1), quint8(2)}) {
        RPackAnalog overTcp{}, overSerial{};
        op.SetPortNumber(port);
        QCOMPARE(readAnalog(pack, overTcp), ResultCode::Success);
        op.SetPortNumber(serial);
        op.CloseSerial(serial);
        op.InitSerial(serial);
        QVERIFY(op.OpenSerial(serial));
        QCOMPARE(readAnalog(pack, overSerial), ResultCode::Success);
        op.CloseSerial(serial);
        QVERIFY(sameValues(overTcp, overSerial));
        QVERIFY(overTcp.Voltage != Decimal4());
        QCOMPARE(overTcp.CellVoltage[14] != 0, true);
        QCOMPARE(overTcp.CellVoltage[15] != 0, pack == 1); // 16 cells and 15
    }
    op.SetPortNumber(port);
}

void tst_TcpTransport::lateAnswerNeverTakenForTheNext()
{
    // Pack 1's analog answer comes 0.2 s after the time-out of 2.5 s; the
    // next exchange first waits for a quiet line, so the late answer is
    // thrown away (and shown in the trace) and pack 2's own answer is read.
    RPackAnalog truth{};
    QCOMPARE(readAnalog(1, truth), ResultCode::Success);
    engine->SetSlowMs(2700);
    engine->SetFaultRate(TSimFault::Late, 1.0);
    RPackAnalog values{};
    QCOMPARE(readAnalog(1, values), ResultCode::NoResponse);
    engine->SetFaultRate(TSimFault::Late, 0.0);
    QVERIFY(op.IsSerialOpen(port));
    QCOMPARE(readAnalog(1, values), ResultCode::Success);
    QVERIFY(sameValues(values, truth));
    const RTraceEntry last = trace.Snapshot().back();
    QVERIFY2(last.Discarded.contains('~'), last.Discarded.constData());
    QVERIFY(last.Received.startsWith('~'));
}

void tst_TcpTransport::traceAndStatistics()
{
    trace.Clear();
    trace.ResetStats();
    RPackAnalog values{};
    QCOMPARE(readAnalog(2, values), ResultCode::Success);
    QCOMPARE(readAnalog(9, values), ResultCode::NoResponse); // no pack at 9: silence
    const std::vector<RTraceEntry> records = trace.Snapshot();
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[0].Address, quint8(2));
    QVERIFY(records[0].Request.startsWith('~') && records[0].Request.endsWith('\r'));
    QVERIFY(records[0].Received.startsWith('~') && records[0].Received.endsWith('\r'));
    QVERIFY(!records[0].PortLost);
    QCOMPARE(records[1].Code, ResultCode::NoResponse);
    QVERIFY(records[1].Received.isEmpty());
    const RTraceStats stats = trace.Stats();
    QCOMPARE(stats.Total.Requests, 2u);
    QCOMPARE(stats.Total.Successes, 1u);
    QCOMPARE(stats.ByPack.at(9).Failures.at(ResultCode::NoResponse), 1u);
}

void tst_TcpTransport::unreachableAddressesSayWhy_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("reason");
    QTest::newRow("nothing listens") << QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort())
                                     << ComOpenFailure::Refused;
    // An IPv6 documentation address, never routed: no route (at once), or
    // no answer within the connection's limit where packets to it are dropped.
    QTest::newRow("no route") << "tcp://[2001:db8::1]:4001" << ComOpenFailure::Unreachable;
    // The .invalid domain never resolves.
    QTest::newRow("unknown host") << "tcp://no-such-host.invalid:4001" << ComOpenFailure::HostNotFound;
}

void tst_TcpTransport::unreachableAddressesSayWhy()
{
    QFETCH(QString, address);
    QFETCH(int, reason);
    const quint8 other = COM_AddDevice(address);
    QVERIFY(other >= ComPortRange::FirstNetwork);
    QVERIFY(other != port);
    const QMap<QString, QVariant> kept = keptAddresses();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!op.OpenSerial(other));
    // Never longer than the connection's own limit (plus the machine's delay).
    QVERIFY2(clock.elapsed() < TTcpLine::ConnectMs + 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!op.IsSerialOpen(other));
    QCOMPARE(COM_OpenFailure(other), reason);
    // An exchange on it fails as on a closed serial port.
    const quint8 saved = op.PortNumber();
    op.SetPortNumber(other);
    RPackAnalog values{};
    QCOMPARE(readAnalog(1, values), ResultCode::NoResponse);
    op.SetPortNumber(saved);
    // The address that failed is not kept for the next start: ports.ini is as before.
    QCOMPARE(keptAddresses(), kept);
}

void tst_TcpTransport::droppedConnectionFailsThenReconnects()
{
    RPackAnalog values{};
    QCOMPARE(readAnalog(1, values), ResultCode::Success);
    server->DropClients();
    // The next exchange finds the connection gone: no response, port lost.
    QCOMPARE(readAnalog(1, values), ResultCode::NoResponse);
    QVERIFY(!op.IsSerialOpen(port));
    QVERIFY(trace.Snapshot().back().Code == ResultCode::NoResponse);
    // The recovery of the polling loop: close, set up, open again.
    op.CloseSerial(port);
    op.InitSerial(port);
    QVERIFY(op.OpenSerial(port));
    QCOMPARE(readAnalog(1, values), ResultCode::Success);
    QCOMPARE(server->Connections(), 2);
}

QTEST_GUILESS_MAIN(tst_TcpTransport)
#include "tst_TcpTransport.moc"
