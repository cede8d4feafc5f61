// The main window on a serial device server: the pack simulator served over
// TCP on 127.0.0.1 in this process, the window's real port layer, an
// address typed into the port field. The window opens it, polls it and
// keeps it for the next start; an address that is malformed or refused
// leaves the port closed and says why. The polling loop's pauses go
// through a LoopPacer, message boxes are answered by a hook. With
// VELMORA_SCREENSHOTS=<folder> the live tab on the device server is saved
// there in Chinese and English (tcp-live-zh.png, tcp-live-en.png).

#include "LoopPacer.h"
#include "app/Main.h"
#include "link/LinkPort.h"
#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "platform/SerialPorts.h"
#include "model/Session.h"
#include "sim/SimEngine.h"
#include "sim/SimTcpServer.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class tst_TcpWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedAddressIsOpenedPolledAndKept();
    void addressThatFailsSaysWhy_data();
    void addressThatFailsSaysWhy();

private:
    void openWindow();
    void typeAndOpen(const QString &address);
    bool messageHas(quint16 id) const;
    QVariant iniValue(const QString &key) const;

    QTemporaryDir home;
    QTemporaryDir config;
    std::unique_ptr<TSimEngine> engine;
    std::unique_ptr<TSimTcpServer> server;
    std::unique_ptr<LoopPacer> pacer;
    // The run's state, as the program creates it; every window of the test uses it.
    TSession session;
    std::unique_ptr<TMainForm> form;
    QStringList messages;
};

void tst_TcpWindow::initTestCase()
{
    qputenv("VELMORA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qunsetenv("VELMORA_PORTS");
    SetDefaultLinkPort(nullptr); // the real port layer
    SetMessageBoxHook([this](QMessageBox::Icon, const QString &text, bool) {
        messages << text;
        return int(QMessageBox::Ok);
    });
}

void tst_TcpWindow::init()
{
    messages.clear();
    QFile::remove(home.filePath("BMS.ini"));
    TSimConfig config;
    config.Packs = {TSimPackConfig{1, 16, 4}};
    config.Hold = true;
    engine = std::make_unique<TSimEngine>(config);
    RSimTcpOptions options;
    options.TurnaroundMs = 0;
    server = std::make_unique<TSimTcpServer>(*engine, options);
    QString error;
    QVERIFY2(server->Start(&error), qPrintable(error));
    pacer = std::make_unique<LoopPacer>();
}

void tst_TcpWindow::cleanup()
{
    if (pacer)
        pacer->Release();
    form.reset();
    pacer.reset();
    server.reset();
    engine.reset();
    TTextOper().SetLanguage(0);
}

void tst_TcpWindow::openWindow()
{
    form = std::make_unique<TMainForm>(session, nullptr, pacer->Pacer());
    form->show();
}

void tst_TcpWindow::typeAndOpen(const QString &address)
{
    // A serial port of this machine the window opened at its start is closed first.
    if (session.DevInfo->IsSerialOpen(session.Port))
        form->BtnCom->click();
    QVERIFY(form->ComboBoxExt1->isEnabled());
    // Typed as the user types: into the focused port field.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->ComboBoxExt1->setFocus();
    form->ComboBoxExt1->lineEdit()->clear();
    QTest::keyClicks(form->ComboBoxExt1, address);
    QTest::keyClick(form->ComboBoxExt1, Qt::Key_Return); // Enter opens, as the port button does
}

bool tst_TcpWindow::messageHas(quint16 id) const
{
    const QString text = TTextOper().GetText(id);
    return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.contains(text); });
}

QVariant tst_TcpWindow::iniValue(const QString &key) const
{
    return QSettings(home.filePath("BMS.ini"), QSettings::IniFormat).value("BMS/" + key);
}

void tst_TcpWindow::typedAddressIsOpenedPolledAndKept()
{
    openWindow();
    typeAndOpen(server->Address());
    QVERIFY2(session.Port >= ComPortRange::FirstNetwork, qPrintable(messages.join('\n')));
    QCOMPARE(COM_OpenFailure(session.Port), ComOpenFailure::None);
    QVERIFY(!form->ComboBoxExt1->isEnabled());
    QCOMPARE(form->ComboBoxExt1->currentText(), server->Address());
    QCOMPARE(form->BtnCom->text(), TTextOper().GetText(TextId::ButtonClosePort));
    QCOMPARE(iniValue("Port").toInt(), int(session.Port));
    // Polled over TCP: the link comes up and the pack's values arrive.
    QTRY_VERIFY_WITH_TIMEOUT(form->LinkState() == LinkOk && session.DevInfo->GetAnalog(1).Voltage != Decimal4(), 30000);
    QVERIFY(session.DevInfo->IsSerialOpen(session.Port));
    QVERIFY(server->AnswersSent() >= 2);
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty()) {
        pacer->HoldAtNext(TPollPause::Step);
        QTRY_VERIFY_WITH_TIMEOUT(pacer->Held(), 30000);
        QVERIFY(form->grab().save(QDir(folder).filePath("tcp-live-zh.png")));
        form->RadioButton2->click();
        QCoreApplication::processEvents();
        QVERIFY(form->grab().save(QDir(folder).filePath("tcp-live-en.png")));
        pacer->Release();
    }

    // The next start opens the same address again and polls it.
    const quint8 saved = session.Port;
    pacer->Release();
    form.reset();
    pacer = std::make_unique<LoopPacer>();
    openWindow();
    QCOMPARE(session.Port.load(), saved);
    QVERIFY(session.DevInfo->IsSerialOpen(session.Port));
    QCOMPARE(form->ComboBoxExt1->currentText(), server->Address());
    const int sent = server->AnswersSent();
    QTRY_VERIFY_WITH_TIMEOUT(server->AnswersSent() > sent + 1, 30000);
    QCOMPARE(server->Connections(), 2);
}

void tst_TcpWindow::addressThatFailsSaysWhy_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<quint16>("reason");
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("tcp://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    QTest::newRow("nothing listens") << closed << TextId::PortRefused;
    QTest::newRow("no port number") << "tcp://127.0.0.1" << TextId::PortBadAddress;
}

void tst_TcpWindow::addressThatFailsSaysWhy()
{
    QFETCH(QString, address);
    QFETCH(quint16, reason);
    openWindow();
    form->RadioButton2->click(); // English
    if (session.DevInfo->IsSerialOpen(session.Port))
        form->BtnCom->click();
    messages.clear();
    typeAndOpen(address);
    QVERIFY2(messages.size() == 1, qPrintable(messages.join('\n')));
    QVERIFY2(messageHas(reason), qPrintable(messages.join('\n')));
    QVERIFY2(messages.front().contains(address), qPrintable(messages.front()));
    QVERIFY(form->ComboBoxExt1->isEnabled());
    QCOMPARE(form->BtnCom->text(), TTextOper().GetText(TextId::ButtonOpenPort));
    QVERIFY(!form->PollingRunning());
}

QTEST_MAIN(tst_TcpWindow)
#include "tst_TcpWindow.moc"
