// The system configuration page against the simulated controller over a
// pseudo-terminal: initial content and visibility, every button with the port
// closed and open, confirmations, number boxes, key filters and the clock.

#include "PageTestSupport.h"
#include "SimBus.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "pages/PackConfig.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

#include <functional>
#include <memory>

// What the simulated pack holds of one written value, as text.
using PackField = std::function<QString(const TSimPack &)>;
// Drives the system configuration page against a simulated controller reached over a
// pseudo-terminal, clicking its buttons and then checking the page's boxes, the message log and
// the simulated pack's state. initTestCase creates one session that is shared by the whole run.
// init opens a fresh bus, points the session at its port, unlocks the session, builds and resets
// the page and zeroes the request count; cleanup destroys the page, the log and the bus again.
// Click returns only after the command it started has ended, so the checks that follow see the
// result. A request count of 0 proves that a button sent nothing. PackField is declared a metatype
// so that widestValues_data can carry one per row.
Q_DECLARE_METATYPE(PackField)

class tst_PackConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void resetContentAndVisibility_data();
    void resetContentAndVisibility();
    void portClosedSendsNothing_data();
    void portClosedSendsNothing();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void readsFillBoxes();
    void writesReachController();
    void deletesEraseOneHistory();
    void packQuantityMapping_data();
    void packQuantityMapping();
    void blankDeviceCode();
    void deviceCodeCharacters();
    void cycleCountFromLiveRecord();
    void widestValues_data();
    void widestValues();
    void numberBoxesRefuseBadInput_data();
    void numberBoxesRefuseBadInput();
    void clockWithSystemDate();
    void failedReadEmptiesBoxes();
    void keyFilters_data();
    void keyFilters();

private:
    // Looks up a widget by object name among the page's descendants; an unknown name ends the
    // whole run through qFatal, so a misspelt name can never pass silently.
    template <typename W = QWidget>
    W *Get(const char *name) const
    {
        W *w = Page->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    // Clicks a button and waits until the command it started has ended.
    void Click(const char *button)
    {
        Get<QPushButton>(button)->click();
        // Waiting here keeps the later checks from racing the exchange with the simulated
        // controller.
        Page->WaitForCommand();
    }
    QString Box(const char *name) const { return Get<QLineEdit>(name)->text(); }
    void SetBox(const char *name, const QString &text) { Get<QLineEdit>(name)->setText(text); }
    // Counts the requests the engine has received since ResetCounts in init.
    int Requests() const { return Bus->Engine().TotalRequests(); }
    TSimPack Pack() const
    {
        std::optional<TSimPack> copy;
        // Inspect hands pack 1 to the callback, where the copy is taken; the dereference
        // afterwards requires that the callback ran.
        Bus->Engine().Inspect(1, [&copy](const TSimPack &p) { copy = p; });
        return *copy;
    }

    // Lives across all tests of the run, so anything a test stores in the session, such as an
    // analog record, reaches the next test unless it is put back.
    std::unique_ptr<PageSession> Globals;
    std::unique_ptr<SimBus> Bus;
    std::unique_ptr<MessageLog> Log;
    std::unique_ptr<TFramePackConfig> Page;
};

void tst_PackConfig::initTestCase() { Globals = std::make_unique<PageSession>(); }

void tst_PackConfig::cleanupTestCase() { Globals.reset(); }

void tst_PackConfig::init()
{
    QString error;
    // Each test gets its own bus and port.
    Bus = OpenHeldBus(&error);
    QVERIFY2(Bus, qPrintable(error));
    Globals->Session.Port = Bus->PortNumber();
    QVERIFY(Globals->Session.DevInfo->IsSerialOpen(Globals->Session.Port));
    Log = std::make_unique<MessageLog>();
    // Tests run unlocked unless they set otherwise, so the write and delete controls are visible.
    Globals->Session.Unlocked = true;
    Page = std::make_unique<TFramePackConfig>(Globals->Session);
    Page->ResetPage();
    Page->ApplyTexts();
    // Zeroed after the page is built and reset, so setup traffic never counts as a request.
    Bus->Engine().ResetCounts();
}

void tst_PackConfig::cleanup()
{
    // Destroyed in the reverse of the order in which init creates them.
    Page.reset();
    Log.reset();
    Bus.reset();
}

void tst_PackConfig::resetContentAndVisibility_data()
{
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("locked") << false;
    QTest::newRow("unlocked") << true;
}

void tst_PackConfig::resetContentAndVisibility()
{
    QFETCH(bool, unlocked);
    // Fills two boxes first so that the reset can be seen to clear them.
    SetBox("Edit2", "5");
    SetBox("Edit10", "X");
    Globals->Session.Unlocked = unlocked;
    Page->ResetPage();

    // After a reset: interval 60; capacities, names and code empty; cycle count 0; totals 0.0 and
    // 0.00; record window 00:00 to 23:59:59; the date within a day of today.
    QCOMPARE(Box("Edit1"), QStringLiteral("60"));
    for (const char *empty : {"Edit2", "Edit3", "Edit4", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10"})
        QVERIFY2(Box(empty).isEmpty(), empty);
    QCOMPARE(Box("Edit5"), QStringLiteral("0"));
    QCOMPARE(Box("Edit11"), QStringLiteral("0.0"));
    QCOMPARE(Box("Edit12"), QStringLiteral("0.00"));
    QCOMPARE(Get<QLabel>("Label18")->text(), QStringLiteral("1-2"));
    QCOMPARE(Get<QTimeEdit>("DateTimePicker4")->time(), QTime(0, 0));
    QCOMPARE(Get<QTimeEdit>("DateTimePicker5")->time(), QTime(23, 59, 59));
    QVERIFY(qAbs(Get<QDateEdit>("DateTimePicker1")->date().daysTo(QDate::currentDate())) <= 1);

    // isVisibleTo asks whether a widget would show along with the page, which works without the
    // page being on screen.
    const auto shown = [this](const char *name) { return Get(name)->isVisibleTo(Page.get()); };
    QVERIFY(!shown("GroupPackQuantity"));
    QVERIFY(!shown("GroupManufacturer"));
    QVERIFY(!shown("BtnReadRecordTime"));
    for (const char *read : {"BtnReadDateTime", "BtnReadCapacity", "BtnReadBarCode", "BtnReadDischargeAccumulating"})
        QVERIFY2(shown(read), read);
    // The write and delete controls and the storage and cycles groups show only when unlocked; the
    // read buttons show either way.
    for (const char *guarded :
         {"GroupStorage", "GroupCycles", "BtnWriteDateTime", "BtnWriteRecordTime", "BtnDeleteData", "BtnDeleteAlarm",
          "BtnWriteCapacity", "BtnWriteCycleTime", "BtnWriteBarCode", "BtnWriteDischargeAccumulating"})
        QVERIFY2(shown(guarded) == unlocked, guarded);
    // Locked, a line tells that the password unlocks writing.
    QCOMPARE(shown("LabelUnlockHint"), !unlocked);
    Page->ApplyTexts();
    QCOMPARE(Get<QLabel>("LabelUnlockHint")->text(), TTextOper().GetText(TextId::UnlockHint));
    // Rules out the equality above holding only because both texts are empty.
    QVERIFY(!Get<QLabel>("LabelUnlockHint")->text().isEmpty());
}

void tst_PackConfig::portClosedSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    for (const char *b : {"BtnReadDateTime", "BtnWriteDateTime", "BtnWriteRecordTime", "BtnDeleteData",
                          "BtnDeleteAlarm", "BtnReadCapacity", "BtnWriteCapacity", "BtnWriteCycleTime",
                          "BtnReadPackQuantity", "BtnWritePackQuantity", "BtnReadBarCode", "BtnWriteBarCode",
                          "BtnReadDev", "BtnReadDischargeAccumulating", "BtnWriteDischargeAccumulating"})
        QTest::newRow(b) << QString::fromLatin1(b);
}

void tst_PackConfig::portClosedSendsNothing()
{
    QFETCH(QString, button);
    // Closes the port through the session's device object, so the page finds it closed.
    Globals->Session.DevInfo->CloseSerial(Globals->Session.Port);
    // Edit2 still holds 1000 afterwards, which shows that a read with the port closed does not
    // empty its boxes, unlike a read that fails on the bus.
    SetBox("Edit2", "1000");
    Click(button.toLatin1().constData());
    // Only the port message is logged; no write or delete asks its question first.
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::PortNotOpen)});
    QCOMPARE(Box("Edit2"), QStringLiteral("1000"));
    QCOMPARE(Requests(), 0);
}

void tst_PackConfig::cancelSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("question");
    QTest::newRow("clock") << "BtnWriteDateTime" << int(TextId::AskWriteTime);
    QTest::newRow("record time") << "BtnWriteRecordTime" << int(TextId::AskWriteRecordTime);
    QTest::newRow("delete data") << "BtnDeleteData" << int(TextId::AskDeleteData);
    QTest::newRow("delete alarms") << "BtnDeleteAlarm" << int(TextId::AskDeleteAlarms);
    QTest::newRow("capacity") << "BtnWriteCapacity" << int(TextId::AskWriteCapacity);
    QTest::newRow("cycles") << "BtnWriteCycleTime" << int(TextId::AskWriteCycleCount);
    QTest::newRow("pack quantity") << "BtnWritePackQuantity" << int(TextId::AskWritePackQuantity);
    QTest::newRow("device code") << "BtnWriteBarCode" << int(TextId::AskWriteDeviceCode);
    QTest::newRow("totals") << "BtnWriteDischargeAccumulating" << int(TextId::AskWriteAccumulated);
}

void tst_PackConfig::cancelSendsNothing()
{
    QFETCH(QString, button);
    QFETCH(int, question);
    // A device code is set so that the device-code write reaches its question; a blank code would
    // stop at the EnterDeviceCode message instead, as blankDeviceCode shows.
    SetBox("Edit10", "CODE-1");
    // Queues Cancel as the answer to the first question.
    Log->Answers = {QMessageBox::Cancel};
    Click(button.toLatin1().constData());
    // One entry only: the question, with no result message after the cancel.
    QCOMPARE(Log->Entries.size(), 1);
    QVERIFY(Log->Entries[0].Question);
    // The question (a write's names below it the values it would send).
    QVERIFY2(Log->Entries[0].Text.startsWith(Text(quint16(question))), qPrintable(Log->Entries[0].Text));
    QCOMPARE(Requests(), 0);
}

void tst_PackConfig::readsFillBoxes()
{
    // Clock.Set pairs the date with the engine's elapsed time, so the simulated clock keeps
    // running from 08:05:09.
    const qint64 nowMs = Bus->Engine().ElapsedMs();
    Bus->Engine().Modify(1, [nowMs](TSimPack &p) {
        p.DesignAh = 100.0;
        p.FullAh = 98.5;
        p.RemainAh = 50.25;
        // The code is 24 spaces followed by six characters; the read shows it without the padding.
        p.BarCode = QByteArray(24, ' ') + "VM-042";
        p.DischargedAh = 1234.5;
        p.DischargedKWh = 67.75;
        p.PackQuantity = 2;
        p.Clock.Set(QDateTime(QDate(2022, 11, 10), QTime(8, 5, 9), QTimeZone::utc()), nowMs);
    });
    const QString ok = Text(TextId::OperationSucceeded);

    Click("BtnReadCapacity");
    QCOMPARE(Log->Last(), ok);
    // Capacities show in mAh: 100.0 Ah gives 100000, 98.5 Ah gives 98500 and 50.25 Ah gives 50250.
    QCOMPARE(Box("Edit2"), QStringLiteral("100000"));
    QCOMPARE(Box("Edit3"), QStringLiteral("98500"));
    QCOMPARE(Box("Edit4"), QStringLiteral("50250"));

    Click("BtnReadBarCode");
    QCOMPARE(Log->Last(), ok);
    QCOMPARE(Box("Edit10"), QStringLiteral("VM-042"));

    Click("BtnReadDischargeAccumulating");
    QCOMPARE(Log->Last(), ok);
    QCOMPARE(Box("Edit11"), QStringLiteral("1234.5"));
    QCOMPARE(Box("Edit12"), QStringLiteral("67.75"));

    Click("BtnReadPackQuantity");
    QCOMPARE(Box("Edit6"), QStringLiteral("2"));

    Click("BtnReadDev");
    QCOMPARE(Log->Last(), ok);
    // These expected values come from the simulated pack's defaults, not from the Modify call
    // above.
    QCOMPARE(Box("Edit8"), QString::number(Pack().SoftwareVersion));
    QCOMPARE(Box("Edit7"), QString::fromLatin1(Pack().DeviceName).trimmed());

    Click("BtnReadDateTime");
    QCOMPARE(Log->Last(), ok);
    QCOMPARE(Get<QDateEdit>("DateTimePicker1")->date(), QDate(2022, 11, 10));
    const QTime clock = Get<QTimeEdit>("DateTimePicker2")->time();
    // The clock keeps running between setting and reading, so any time up to a minute later is
    // accepted.
    QVERIFY2(clock >= QTime(8, 5, 9) && clock < QTime(8, 6, 9), qPrintable(clock.toString()));
}

void tst_PackConfig::writesReachController()
{
    const QString ok = Text(TextId::OperationSucceeded);
    // The boxes take mAh, while the pack holds Ah.
    SetBox("Edit2", "120000");
    SetBox("Edit3", "110000");
    SetBox("Edit4", "55009");
    Click("BtnWriteCapacity");
    QCOMPARE(Log->Last(), ok);
    QCOMPARE(Pack().DesignAh, 120.0);
    QCOMPARE(Pack().FullAh, 110.0);
    // 55009 mAh drops to 5500 steps of 10 mAh, which is 55000 mAh or 55.0 Ah.
    QCOMPARE(Pack().RemainAh, 55.0); // sent in steps of 10 mAh

    SetBox("Edit5", "321");
    Click("BtnWriteCycleTime");
    QCOMPARE(Log->Last(), ok);
    QCOMPARE(Pack().Cycles, quint16(321));
    // 321 was written just before, so the pack reading 0 afterwards can only come from the empty
    // box.
    SetBox("Edit5", "");
    Click("BtnWriteCycleTime");
    QCOMPARE(Pack().Cycles, quint16(0)); // an empty box counts as 0

    // The surrounding spaces are trimmed, and the seven characters are stored behind 23 spaces, 30
    // bytes in all, like the 24 plus 6 read earlier.
    SetBox("Edit10", "  ABC-123 ");
    Click("BtnWriteBarCode");
    QCOMPARE(Log->Last(), ok);
    QCOMPARE(Pack().BarCode, QByteArray(23, ' ') + "ABC-123");

    SetBox("Edit11", "12.3");
    SetBox("Edit12", "5.67");
    Click("BtnWriteDischargeAccumulating");
    QCOMPARE(Log->Last(), ok);
    QCOMPARE(Pack().DischargedAh, 12.3);
    QCOMPARE(Pack().DischargedKWh, 5.67);

    Get<QTimeEdit>("DateTimePicker4")->setTime(QTime(6, 30));
    Get<QTimeEdit>("DateTimePicker5")->setTime(QTime(18, 45));
    // 65535, the largest 16-bit value, is accepted as an interval in seconds.
    SetBox("Edit1", "65535");
    Click("BtnWriteRecordTime");
    QCOMPARE(Log->Last(), ok);
    const RSimRecordWindow window = Pack().Window;
    QCOMPARE(window.StartHour, quint8(6));
    QCOMPARE(window.StartMinute, quint8(30));
    QCOMPARE(window.EndHour, quint8(18));
    QCOMPARE(window.EndMinute, quint8(45));
    QCOMPARE(window.IntervalS, quint16(65535));

    Get<QDateEdit>("DateTimePicker1")->setDate(QDate(2023, 2, 28));
    Get<QTimeEdit>("DateTimePicker2")->setTime(QTime(23, 59, 30));
    Click("BtnWriteDateTime");
    QCOMPARE(Log->Last(), ok);
    const QDateTime clock = Pack().Clock.Now(Bus->Engine().ElapsedMs());
    QCOMPARE(clock.date(), QDate(2023, 2, 28));
    // Only a lower bound on the time, because the simulated clock keeps running after the write.
    QVERIFY(clock.time() >= QTime(23, 59, 30));

    // The controller refuses remaining > full: its error text is shown.
    SetBox("Edit4", "200000");
    // 200000 mAh is 200 Ah, above the 110 Ah full capacity written earlier.
    Click("BtnWriteCapacity");
    QCOMPARE(Log->Last(), TTextOper().GetErrorText(SimRtn::InvalidData));
    // Nothing is stored when the write is refused.
    QCOMPARE(Pack().RemainAh, 55.0);
}

void tst_PackConfig::deletesEraseOneHistory()
{
    // Fills pack 1 with both data and alarm records; the three alarm records are checked below.
    Bus->Engine().Prefill(1, 5, 3);
    Click("BtnDeleteData");
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    QCOMPARE(Pack().Data.Count(), 0);
    // Deleting the data leaves the alarm history untouched.
    QCOMPARE(Pack().Alarms.Count(), 3);
    Click("BtnDeleteAlarm");
    QCOMPARE(Pack().Alarms.Count(), 0);
    // Each delete asks once before it sends anything.
    QCOMPARE(Log->Questions(), 2);
}

void tst_PackConfig::packQuantityMapping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("sent");
    // Each row maps the typed text to the count the pack ends with: 2 and 5 give 2, and every
    // other row here, empty included, gives 1.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("3") << "3" << 1;
    QTest::newRow("4") << "4" << 1;
    QTest::newRow("5") << "5" << 2;
    QTest::newRow("99") << "99" << 1;
}

void tst_PackConfig::packQuantityMapping()
{
    QFETCH(QString, typed);
    QFETCH(int, sent);
    // 9 matches no expected outcome, so the result can only come from the write.
    Bus->Engine().Modify(1, [](TSimPack &p) { p.PackQuantity = 9; });
    SetBox("Edit6", typed);
    Click("BtnWritePackQuantity");
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    QCOMPARE(int(Pack().PackQuantity), sent);
}

void tst_PackConfig::blankDeviceCode()
{
    // A code of spaces only counts as blank.
    SetBox("Edit10", "    ");
    Click("BtnWriteBarCode");
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::EnterDeviceCode)});
    QCOMPARE(Requests(), 0);
}

// The controller keeps one byte per character: "测试ABC" would be stored as "??ABC".
void tst_PackConfig::deviceCodeCharacters()
{
    SetBox("Edit10", "测试ABC测");
    Click("BtnWriteBarCode");
    // The message lists the refused characters after its text, each one once: 测 appears twice in
    // the box but only once in the message.
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::DeviceCodeCharacters) + " 测试"});
    QCOMPARE(Requests(), 0);
    // Latin-1 letters, one byte each, pass the check.
    SetBox("Edit10", "Ünïcode-Latin1 ÿ");
    // Cleared so that Last reports only this write's outcome.
    Log->Clear();
    Click("BtnWriteBarCode");
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
}

// The cycle count box starts with the pack's count from its last live
// record, so writing it as it stands never resets the count.
void tst_PackConfig::cycleCountFromLiveRecord()
{
    // Once a cleared analog record is stored, a reset leaves the box at 0.
    RPackAnalog live = TDevInfo::ClearAnalog(Globals->Session.SelectedPack);
    Globals->Session.DevInfo->StoreAnalog(live);
    Page->ResetPage();
    QCOMPARE(Box("Edit5"), QStringLiteral("0")); // nothing known
    // The voltage and first cell voltage are filled in with the count, so the stored record is no
    // longer a cleared one.
    live.Voltage = Decimal4::FromInt(52);
    live.CellVoltage[0] = 3300;
    live.CycleCount = 321;
    Globals->Session.DevInfo->StoreAnalog(live);
    Page->ResetPage();
    QCOMPARE(Box("Edit5"), QStringLiteral("321"));
    // The highest count the command carries shows whole and goes out whole.
    live.CycleCount = 65535;
    Globals->Session.DevInfo->StoreAnalog(live);
    Page->ResetPage();
    QCOMPARE(Box("Edit5"), QStringLiteral("65535"));
    // The write asks first, and its question ends with the value it will send.
    Click("BtnWriteCycleTime");
    QVERIFY2(Log->Entries[0].Question && Log->Entries[0].Text.endsWith(QStringLiteral(": 65535")),
             qPrintable(Log->Entries[0].Text));
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    QCOMPARE(Pack().Cycles, quint16(65535));
    // The session outlives this test, so a cleared record is put back for the tests that follow.
    Globals->Session.DevInfo->StoreAnalog(TDevInfo::ClearAnalog(Globals->Session.SelectedPack));
}

void tst_PackConfig::widestValues_data()
{
    // Each box takes, key by key, the widest value its command carries and
    // not one character more; the confirmation names the value sent, and
    // the controller ends up holding it.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("widest");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("named"); // a line of the confirmation ends so
    QTest::addColumn<PackField>("held");
    QTest::addColumn<QString>("expected");
    // Formats a pack value with a fixed number of decimals, for comparison with the expected text.
    const auto number = [](double v, int decimals) { return QString::number(v, 'f', decimals); };
    QTest::newRow("record interval") << "Edit1"
                                     << "65535"
                                     << "BtnWriteRecordTime"
                                     << ": 65535 (Sec)"
                                     << PackField([](const TSimPack &p) { return QString::number(p.Window.IntervalS); })
                                     << "65535";
    // 655359 in 10 mAh steps is 65535 steps, the 16-bit maximum; it is named as 655350 mAh and
    // held as 655.35 Ah.
    QTest::newRow("design capacity") << "Edit2"
                                     << "655359"
                                     << "BtnWriteCapacity"
                                     << ": 655350 (mAh)"
                                     << PackField([=](const TSimPack &p) { return number(p.DesignAh, 2); }) << "655.35";
    QTest::newRow("cycle count") << "Edit5"
                                 << "65535"
                                 << "BtnWriteCycleTime"
                                 << ": 65535" << PackField([](const TSimPack &p) { return QString::number(p.Cycles); })
                                 << "65535";
    // Sent in tenths of Ah: 214748364.7 is 2147483647 tenths, the largest signed 32-bit value.
    QTest::newRow("accumulated capacity")
        << "Edit11"
        << "214748364.7"
        << "BtnWriteDischargeAccumulating"
        << ": 214748364.7 (Ah)" << PackField([=](const TSimPack &p) { return number(p.DischargedAh, 1); })
        << "214748364.7";
    // Sent in hundredths of kWh: 21474836.47 is likewise 2147483647.
    QTest::newRow("accumulated energy") << "Edit12"
                                        << "21474836.47"
                                        << "BtnWriteDischargeAccumulating"
                                        << ": 21474836.47 (kWh)"
                                        << PackField([=](const TSimPack &p) { return number(p.DischargedKWh, 2); })
                                        << "21474836.47";
    // Thirty characters, the full width of the stored code, held with no padding.
    QTest::newRow("device code") << "Edit10" << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ-123") << "BtnWriteBarCode"
                                 << ": ABCDEFGHIJKLMNOPQRSTUVWXYZ-123"
                                 << PackField([](const TSimPack &p) { return QString::fromLatin1(p.BarCode); })
                                 << "ABCDEFGHIJKLMNOPQRSTUVWXYZ-123";
}

void tst_PackConfig::widestValues()
{
    QFETCH(QString, box);
    QFETCH(QString, widest);
    QFETCH(QString, button);
    QFETCH(QString, named);
    QFETCH(PackField, held);
    QFETCH(QString, expected);
    // The other capacity and total boxes get valid values, so a write that sends several boxes
    // together is not refused because of them.
    for (const char *capacity : {"Edit2", "Edit3", "Edit4"})
        SetBox(capacity, "1000");
    SetBox("Edit11", "0");
    SetBox("Edit12", "0");
    auto *edit = Get<QLineEdit>(box.toLatin1().constData());
    edit->clear();
    // The box must refuse one key past the widest value.
    QTest::keyClicks(edit, widest + "9");
    QCOMPARE(edit->text(), widest);
    Click(button.toLatin1().constData());
    // Two entries: the confirmation and the success message.
    QCOMPARE(Log->Entries.size(), 2);
    QVERIFY(Log->Entries[0].Question);
    // The named value may sit on any line of the confirmation, as long as it ends that line.
    QVERIFY2(Log->Entries[0].Text.contains(named + "\n") || Log->Entries[0].Text.endsWith(named),
             qPrintable(Log->Entries[0].Text));
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    QCOMPARE(held(Pack()), expected);
}

void tst_PackConfig::numberBoxesRefuseBadInput_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("outOfRange");
    // 70000 is above 65535.
    QTest::newRow("interval above 16 bits") << "Edit1"
                                            << "70000"
                                            << "BtnWriteRecordTime" << true;
    QTest::newRow("interval pasted letters") << "Edit1"
                                             << "6o"
                                             << "BtnWriteRecordTime" << false;
    // 655360 mAh is 65536 steps of 10 mAh, one more than 16 bits can hold.
    QTest::newRow("capacity beyond 16 bits of 10 mAh") << "Edit2"
                                                       << "655360"
                                                       << "BtnWriteCapacity" << true;
    QTest::newRow("capacity pasted sign") << "Edit3"
                                          << "-5"
                                          << "BtnWriteCapacity" << false;
    QTest::newRow("capacity with point") << "Edit4"
                                         << "5.5"
                                         << "BtnWriteCapacity" << false;
    QTest::newRow("cycles pasted letters") << "Edit5"
                                           << "x"
                                           << "BtnWriteCycleTime" << false;
    QTest::newRow("totals two points") << "Edit11"
                                       << "1.2.3"
                                       << "BtnWriteDischargeAccumulating" << false;
    QTest::newRow("energy only a point") << "Edit12"
                                         << "."
                                         << "BtnWriteDischargeAccumulating" << false;
    // The totals travel as tenths of Ah and hundredths of kWh in a signed 32-bit field.
    QTest::newRow("capacity total beyond 32 bits") << "Edit11"
                                                   << "214748364.8"
                                                   << "BtnWriteDischargeAccumulating" << true;
    // 21474836.48 is 2147483648 hundredths, one past the signed 32-bit maximum.
    QTest::newRow("energy total beyond 32 bits") << "Edit12"
                                                 << "21474836.48"
                                                 << "BtnWriteDischargeAccumulating" << true;
}

void tst_PackConfig::numberBoxesRefuseBadInput()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(bool, outOfRange);
    for (const char *capacity : {"Edit2", "Edit3", "Edit4"})
        SetBox(capacity, "1000");
    // setText skips the key filters, as a paste would, so the check made on the click must catch
    // the text.
    SetBox(box.toLatin1().constData(), text);
    Click(button.toLatin1().constData());
    QCOMPARE(Log->Entries.size(), 1);
    // A plain message rather than a question: the value is refused before any confirmation.
    QVERIFY(!Log->Entries[0].Question);
    const QString expected = outOfRange ? Text(TextId::ValueOutOfRange) : Text(TextId::InvalidNumber);
    // Only the start of the message is compared, so text after it is allowed.
    QVERIFY2(Log->Last().startsWith(expected), qPrintable(Log->Last()));
    QCOMPARE(Requests(), 0);
}

void tst_PackConfig::clockWithSystemDate()
{
    auto *date = Get<QDateEdit>("DateTimePicker1");
    auto *time = Get<QTimeEdit>("DateTimePicker2");
    // With CheckBox1 ticked, the write uses the computer's current date and time instead of the
    // values typed in the pickers.
    Get<QCheckBox>("CheckBox1")->setChecked(true);
    date->setDate(QDate(2001, 1, 1));
    time->setTime(QTime(1, 2, 3));

    Log->Answers = {QMessageBox::Cancel};
    Click("BtnWriteDateTime");
    // On Cancel the pickers keep what was typed and nothing is sent.
    QCOMPARE(date->date(), QDate(2001, 1, 1));
    QCOMPARE(time->time(), QTime(1, 2, 3));
    QCOMPARE(Requests(), 0);

    // The second question is not answered Cancel, so the write goes ahead.
    Click("BtnWriteDateTime");
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime shown(date->date(), time->time());
    // The pickers and the pack clock must both be within a minute of the computer's time.
    QVERIFY(qAbs(shown.secsTo(now)) < 60);
    const QDateTime clock = Pack().Clock.Now(Bus->Engine().ElapsedMs());
    // Rebuilt from the date and time alone, so only the wall-clock values are compared.
    QVERIFY(qAbs(QDateTime(clock.date(), clock.time()).secsTo(now)) < 60);
}

void tst_PackConfig::failedReadEmptiesBoxes()
{
    for (const char *capacity : {"Edit2", "Edit3", "Edit4"})
        SetBox(capacity, "1000");
    // The next request gets no answer, and the log must show the error text for code 0xAF.
    Bus->Engine().QueueFault(TSimFault::NoAnswer);
    Click("BtnReadCapacity");
    QCOMPARE(Log->Last(), TTextOper().GetErrorText(0xAF));
    // A failed read empties the boxes it would have filled instead of keeping their old values.
    for (const char *capacity : {"Edit2", "Edit3", "Edit4"})
        QVERIFY(Box(capacity).isEmpty());

    SetBox("Edit10", "OLD");
    // An error return from the controller empties the code box too.
    Bus->Engine().QueueFault(TSimFault::ErrorRtn);
    Click("BtnReadBarCode");
    QCOMPARE(Log->Last(), TTextOper().GetErrorText(0x04));
    QVERIFY(Box("Edit10").isEmpty());

    // The clock pickers keep their values.
    auto *date = Get<QDateEdit>("DateTimePicker1");
    date->setDate(QDate(2001, 1, 1));
    Bus->Engine().QueueFault(TSimFault::NoAnswer);
    Click("BtnReadDateTime");
    QCOMPARE(Log->Last(), TTextOper().GetErrorText(0xAF));
    // A failed clock read leaves the pickers as they were.
    QCOMPARE(date->date(), QDate(2001, 1, 1));
}

void tst_PackConfig::keyFilters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Each row gives the keys typed one by one and the text that must remain.
    QTest::newRow("interval digits only") << "Edit1"
                                          << "1a2.3 4"
                                          << "1234";
    // At most five characters, so 1234567 stops at 12345.
    QTest::newRow("interval five characters") << "Edit1"
                                              << "1234567"
                                              << "12345";
    QTest::newRow("capacity no sign") << "Edit2"
                                      << "-100"
                                      << "100";
    QTest::newRow("cycles five characters") << "Edit5"
                                            << "987654"
                                            << "98765";
    // At most two characters.
    QTest::newRow("pack quantity two characters") << "Edit6"
                                                  << "123"
                                                  << "12";
    // Digits and a point pass; letters are dropped.
    QTest::newRow("totals with point") << "Edit11"
                                       << "12.5kWh"
                                       << "12.5";
    QTest::newRow("energy no sign") << "Edit12"
                                    << "-1.25"
                                    << "1.25";
    // The code box lets any character through.
    QTest::newRow("device code any character") << "Edit10"
                                               << "Ab-1 #x"
                                               << "Ab-1 #x";
}

void tst_PackConfig::keyFilters()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto *edit = Get<QLineEdit>(box.toLatin1().constData());
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    // Backspace must still remove the last character, so the filter does not block editing.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), shown.chopped(1));
}

QTEST_MAIN(tst_PackConfig)
#include "tst_PackConfig.moc"
