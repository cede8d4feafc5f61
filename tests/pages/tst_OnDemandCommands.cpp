// The on-demand pages run their commands off the window thread. A simulated
// controller behind a gate holds each exchange until the test lets it answer,
// so "the command is still running" is a state the test controls rather than
// a matter of timing: while it is held the window thread keeps processing
// events, the progress line says what is under way, the command buttons are
// disabled and a second command is refused; once it answers, the result
// shows as it always did. A page that goes with a command under way drops
// the result.
// With VELMORA_SCREENSHOTS=<folder> the parameter page is saved there with a
// read under way (parameters-reading-zh.png, parameters-reading-en.png).

#include "PageTestSupport.h"
#include "MemoryLink.h"
#include "link/LinkPort.h"
#include "core/ParameterInfo.h"
#include "pages/PackConfig.h"
#include "pages/PackParameter.h"
#include "sim/SimEngine.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The simulator in memory, each exchange held at a gate until released.
class GatedController
{
public:
    GatedController() : Engine(HeldConfig())
    {
        Link.setHandler([this](const QByteArray &request) {
            std::unique_lock lock(Mutex);
            ++Held;
            Changed.notify_all();
            Changed.wait(lock, [this] { return Passes > 0 || Open; });
            if (!Open)
                --Passes;
            --Held;
            ++Answered;
            lock.unlock();
            return Engine.Handle(request).Text;
        });
    }

    // Lets `count` held or coming exchanges answer.
    void Release(int count = 1)
    {
        const std::lock_guard lock(Mutex);
        Passes += count;
        Changed.notify_all();
    }
    // Every exchange answers at once from now on.
    void OpenGate()
    {
        const std::lock_guard lock(Mutex);
        Open = true;
        Changed.notify_all();
    }
    void CloseGate()
    {
        const std::lock_guard lock(Mutex);
        Open = false;
        Passes = 0;
    }
    int HeldNow() const
    {
        const std::lock_guard lock(Mutex);
        return Held;
    }
    int AnsweredCount() const
    {
        const std::lock_guard lock(Mutex);
        return Answered;
    }
    // Blocks the calling (not the window) thread until an exchange is held.
    void WaitUntilHeld()
    {
        std::unique_lock lock(Mutex);
        Changed.wait(lock, [this] { return Held > 0; });
    }

    TSimEngine Engine;
    MemoryLink Link;

private:
    static TSimConfig HeldConfig()
    {
        TSimConfig config;
        config.Hold = true;
        config.RecordIntervalS = 0;
        return config;
    }

    mutable std::mutex Mutex;
    std::condition_variable Changed;
    int Held = 0;
    int Passes = 0;
    int Answered = 0;
    bool Open = false;
};

// Counts the turns of the window thread's event loop while it lives.
class EventTurns : public QObject
{
public:
    EventTurns()
    {
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, this, [this] { ++Turns; });
        Timer.start();
    }
    int Turns = 0;

private:
    QTimer Timer;
};

// The parameter page at the size it has in the window, showing pack 1's set
// in the current language.
void showParameterPage(TFramePackParameter &page)
{
    page.resize(1200, 650);
    page.ResetPage();
    page.ShowParameters(page.Session.DevInfo->GetParameters(1));
    page.ApplyTexts();
    page.show();
}

} // namespace

class tst_OnDemandCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void parameterCommandsLeaveWindowAnswering_data();
    void parameterCommandsLeaveWindowAnswering();
    void configCommandsLeaveWindowAnswering_data();
    void configCommandsLeaveWindowAnswering();
    void waitForCommandShowsResult();
    void pageGoneDropsResult();
    void readUnderWayPictures();

private:
    // Waits, processing events, until the command's first exchange is held;
    // counts the event loop's turns meanwhile.
    bool HeldWithWindowAnswering(int *turns);
    static bool Enabled(QWidget *page, const char *button)
    {
        return page->findChild<QPushButton *>(QLatin1String(button))->isEnabled();
    }
    static QString Progress(QWidget *page)
    {
        return page->findChild<QLabel *>(QStringLiteral("LabelProgress"))->text();
    }

    std::unique_ptr<GatedController> Controller;
    std::unique_ptr<PageSession> Globals;
    std::unique_ptr<MessageLog> Log;
};

void tst_OnDemandCommands::initTestCase()
{
    Controller = std::make_unique<GatedController>();
    // The session's model takes the default link port when it is made.
    SetDefaultLinkPort(&Controller->Link);
    Globals = std::make_unique<PageSession>();
    Globals->Session.Port = 1;
    QVERIFY(Globals->Session.DevInfo->OpenSerial(Globals->Session.Port));
}

void tst_OnDemandCommands::cleanupTestCase()
{
    Controller->OpenGate();
    Globals.reset();
    SetDefaultLinkPort(nullptr);
    Controller.reset();
}

void tst_OnDemandCommands::init()
{
    Controller->CloseGate();
    Globals->SetLanguage(0);
    Globals->Session.Unlocked = true;
    RParameter fresh;
    Globals->Session.ParameterInfo->InitParameter(1, fresh);
    Globals->Session.DevInfo->StoreParameters(fresh);
    Log = std::make_unique<MessageLog>();
}

void tst_OnDemandCommands::cleanup()
{
    Controller->OpenGate();
    Log.reset();
}

bool tst_OnDemandCommands::HeldWithWindowAnswering(int *turns)
{
    EventTurns counter;
    QElapsedTimer guard;
    guard.start();
    while (Controller->HeldNow() == 0 && guard.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A few more turns while the exchange stays held.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    *turns = counter.Turns;
    return Controller->HeldNow() > 0;
}

void tst_OnDemandCommands::parameterCommandsLeaveWindowAnswering_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("exchanges"); // a write is read back
    QTest::newRow("read") << false << 1;
    QTest::newRow("write") << true << 2;
}

void tst_OnDemandCommands::parameterCommandsLeaveWindowAnswering()
{
    QFETCH(bool, write);
    QFETCH(int, exchanges);
    Controller->Engine.Modify(1, [](TSimPack &p) { p.Params.SetRaw(30, 3612); });
    TFramePackParameter page(Globals->Session);
    showParameterPage(page);
    if (write) {
        // The pack's set first (a write sends every value), then the value
        // typed goes out with the write; the read-back shows it.
        Controller->OpenGate();
        page.BtnReadParameterClick();
        page.WaitForCommand();
        Controller->CloseGate();
        Log->Clear();
        QAbstractItemModel *grid = page.findChild<QTableView *>(QStringLiteral("StringGrid1"))->model();
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->index(row, 0).data().toString() == QLatin1String("30"))
                grid->setData(grid->index(row, 5), QStringLiteral("3555"));
    }
    const int before = Controller->AnsweredCount();

    page.findChild<QPushButton *>(write ? "BtnWriteParameter" : "BtnReadParameter")->click();
    int turns = 0;
    QVERIFY(HeldWithWindowAnswering(&turns));
    QVERIFY2(turns > 0, "the window thread waited for the exchange");
    QVERIFY(page.CommandRunning());
    QCOMPARE(Progress(&page), Text(write ? TextId::WritingParameters : TextId::ReadingParameters));
    for (const char *button : {"BtnReadParameter", "BtnWriteParameter", "BtnImpParameter", "BtnExpParameter"})
        QVERIFY2(!Enabled(&page, button), button);
    QVERIFY(!page.findChild<QCheckBox *>(QStringLiteral("CheckBoxRestore"))->isEnabled());

    // A second command is refused: no question, no message, no exchange.
    const int questions = Log->Questions();
    page.BtnReadParameterClick();
    page.BtnWriteParameterClick();
    QCOMPARE(Log->Questions(), questions);
    QCOMPARE(Log->Texts().count(Text(TextId::OperationSucceeded)), 0);

    Controller->Release(exchanges);
    QTRY_VERIFY_WITH_TIMEOUT(!page.CommandRunning(), 30000);
    QCOMPARE(Controller->AnsweredCount() - before, exchanges);
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    QCOMPARE(Progress(&page), QString());
    for (const char *button : {"BtnReadParameter", "BtnWriteParameter", "BtnImpParameter", "BtnExpParameter"})
        QVERIFY2(Enabled(&page, button), button);
    const int shown = write ? 3555 : 3612;
    QCOMPARE(TParameterInfo::GetIntValue(30, page.Parameters()), shown);
    QCOMPARE(TParameterInfo::GetIntValue(30, Globals->Session.DevInfo->GetParameters(1)), shown);
}

void tst_OnDemandCommands::configCommandsLeaveWindowAnswering_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box"); // filled by a read; empty for a write
    QTest::addColumn<quint16>("progress");
    QTest::newRow("capacity read") << "BtnReadCapacity"
                                   << "Edit2" << TextId::CommandReading;
    QTest::newRow("device code read") << "BtnReadBarCode"
                                      << "Edit10" << TextId::CommandReading;
    QTest::newRow("clock write") << "BtnWriteDateTime"
                                 << "" << TextId::CommandWriting;
    QTest::newRow("data delete") << "BtnDeleteData"
                                 << "" << TextId::CommandDeleting;
}

void tst_OnDemandCommands::configCommandsLeaveWindowAnswering()
{
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(quint16, progress);
    TFramePackConfig page(Globals->Session);
    page.ResetPage();
    page.ApplyTexts();
    page.show();

    page.findChild<QPushButton *>(button)->click();
    int turns = 0;
    QVERIFY(HeldWithWindowAnswering(&turns));
    QVERIFY(turns > 0);
    QCOMPARE(Progress(&page), Text(progress));
    for (const char *other : {"BtnReadDateTime", "BtnWriteDateTime", "BtnReadCapacity", "BtnWriteCapacity",
                              "BtnReadBarCode", "BtnDeleteData", "BtnDeleteAlarm"})
        QVERIFY2(!Enabled(&page, other), other);
    const int questions = Log->Questions();
    page.BtnReadCapacityClick();
    page.BtnWriteCapacityClick();
    QCOMPARE(Log->Questions(), questions);

    Controller->Release();
    QTRY_VERIFY_WITH_TIMEOUT(!page.CommandRunning(), 30000);
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    QCOMPARE(Progress(&page), QString());
    QVERIFY(Enabled(&page, "BtnReadCapacity"));
    if (!box.isEmpty())
        QVERIFY(!page.findChild<QLineEdit *>(box)->text().isEmpty());
}

// What the window does before it closes the port: the command under way
// ends and its result is shown before WaitForCommand returns.
void tst_OnDemandCommands::waitForCommandShowsResult()
{
    Controller->Engine.Modify(1, [](TSimPack &p) { p.Params.SetRaw(30, 3456); });
    TFramePackParameter page(Globals->Session);
    page.ResetPage();
    page.ShowParameters(Globals->Session.DevInfo->GetParameters(1));
    page.BtnReadParameterClick();
    QVERIFY(page.CommandRunning());
    std::thread release([this] {
        Controller->WaitUntilHeld();
        Controller->Release();
    });
    page.WaitForCommand();
    release.join();
    QVERIFY(!page.CommandRunning());
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::OperationSucceeded)});
    QCOMPARE(TParameterInfo::GetIntValue(30, page.Parameters()), 3456);
}

// The page goes (its tab closed, the window shut) while the read is held:
// the exchange is waited for and its result never reaches the freed page.
void tst_OnDemandCommands::pageGoneDropsResult()
{
    auto parameters = std::make_unique<TFramePackParameter>(Globals->Session);
    parameters->BtnReadParameterClick();
    QVERIFY(parameters->CommandRunning());
    int turns = 0;
    QVERIFY(HeldWithWindowAnswering(&turns));
    std::thread release([this] { Controller->Release(); });
    parameters.reset();
    release.join();
    // A page whose command has answered but whose end has not run yet.
    Controller->OpenGate();
    auto config = std::make_unique<TFramePackConfig>(Globals->Session);
    config->BtnReadCapacityClick();
    QVERIFY(config->CommandRunning());
    config.reset();
    QTest::qWait(50);
    QCOMPARE(Log->Texts(), QStringList());
}

void tst_OnDemandCommands::readUnderWayPictures()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("VELMORA_SCREENSHOTS is not set");
    for (const auto &[language, suffix] : {std::pair{0, "zh"}, std::pair{1, "en"}}) {
        Globals->SetLanguage(language);
        Controller->CloseGate();
        TFramePackParameter page(Globals->Session);
        showParameterPage(page);
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.BtnReadParameterClick();
        int turns = 0;
        QVERIFY(HeldWithWindowAnswering(&turns));
        QVERIFY(page.grab().save(QDir(folder).filePath(QStringLiteral("parameters-reading-%1.png").arg(suffix))));
        Controller->OpenGate();
        page.WaitForCommand();
    }
}

QTEST_MAIN(tst_OnDemandCommands)
#include "tst_OnDemandCommands.moc"
