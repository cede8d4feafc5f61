// The parameter page against the simulated controller over a pseudo-terminal:
// grid, switches and lists; reading, editing, the limit check, writing with
// read-back; .prt files; the value editor's key filter and number check.

#include "PageTestSupport.h"
#include "SimBus.h"
#include "core/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "pages/PackParameter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QDir>
#include <QtTest>

#include <memory>

// init builds a new simulated bus, message log and page for every test. Globals is built once for
// the whole case and carries the session the page reads from.
class tst_PackParameter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void gridRowsAndColumns();
    void rowColoursAndNameAlignment();
    void switchPlaces_data();
    void switchPlaces();
    void listsFollowTheSet();
    void writeButtonFollowsUnlockAtReset();
    void portClosedSendsNothing_data();
    void portClosedSendsNothing();
    void readShowsAndStores();
    void editWriteAndReadBack();
    void cancelledWriteSendsNothing();
    void limitCheckStopsWriteAndExport_data();
    void limitCheckStopsWriteAndExport();
    void restoreLetsTheWriteThrough();
    void importMarksChanges();
    void failedWriteKeepsValues();
    void failedReadBackStillSucceeds();
    void blankCellLeavesValue();
    void editorKeyFilterAndNumberCheck_data();
    void editorKeyFilterAndNumberCheck();
    void dfetSwitchAlone();
    void exportAndImportFile();
    void importCancelledOrBrokenLeavesPage();

private:
    template <typename W = QWidget>
    W *Get(const char *name) const
    {
        // A missing widget aborts the whole run with qFatal, so a renamed object name fails loudly
        // instead of returning null to the caller.
        W *w = Page->findChild<W *>(QLatin1String(name));
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    QTableView *Grid() const { return Get<QTableView>("StringGrid1"); }
    QString Cell(int row, int column) const { return Grid()->model()->index(row, column).data().toString(); }
    QModelIndex Index(int row, int column) const { return Grid()->model()->index(row, column); }
    int Rows() const { return Grid()->model()->rowCount(); }
    QString Header(int column) const { return Grid()->model()->headerData(column, Qt::Horizontal).toString(); }
    // Clicks a button and waits until the command it started has ended.
    void Press(const char *button)
    {
        Get<QPushButton>(button)->click();
        // Waiting here means every check after Press sees the finished command's log entries, bus
        // traffic and shown values.
        Page->WaitForCommand();
    }
    QLineEdit *Editor() const { return Get<QLineEdit>("Edit1"); }
    int RowOf(int number) const;
    QString ValueOf(int number) const { return Cell(RowOf(number), 5); }
    // Types `text` into the value cell of `number` through the editor and leaves it.
    void Edit(int number, const QString &text);
    // Counts every request the simulated engine has received since init reset the counts, so 0
    // proves nothing went over the bus.
    int Requests() const { return Bus->Engine().TotalRequests(); }
    TSimParameters SimParams() const
    {
        TSimParameters params;
        // The callback copies pack 1's parameter set out of the engine, so the caller gets the
        // controller's values as they are now.
        Bus->Engine().Inspect(1, [&params](const TSimPack &p) { params = p.Params; });
        return params;
    }
    void ShowStored()
    {
        // Reset, show the stored set for the selected pack, then apply texts. Names are taken when
        // the set is shown, so this order follows whatever language is current.
        Page->ResetPage();
        Page->ShowParameters(Globals->Session.DevInfo->GetParameters(Globals->Session.SelectedPack));
        Page->ApplyTexts();
    }

    std::unique_ptr<PageSession> Globals;
    std::unique_ptr<SimBus> Bus;
    std::unique_ptr<MessageLog> Log;
    std::unique_ptr<TFramePackParameter> Page;
};

int tst_PackParameter::RowOf(int number) const
{
    // Searches the hidden column 0, which holds each row's parameter number, because numbers are
    // not contiguous. The grid has 55 rows but ends at parameter 160.
    for (int row = 0; row < Rows(); ++row)
        if (Cell(row, 0) == QString::number(number))
            return row;
    // qFatal aborts the process, so the return below is never reached.
    qFatal("no grid row for parameter %d", number);
    return -1;
}

void tst_PackParameter::Edit(int number, const QString &text)
{
    // Selecting the value cell is what shows the editor; the next line checks that it did.
    Grid()->setCurrentIndex(Index(RowOf(number), 5));
    QVERIFY(Editor()->isVisibleTo(Page.get()));
    Editor()->clear();
    QTest::keyClicks(Editor(), text);
    // Edit1Exit commits the editor's text the same way leaving the cell does.
    Page->Edit1Exit();
}

void tst_PackParameter::initTestCase() { Globals = std::make_unique<PageSession>(); }

void tst_PackParameter::cleanupTestCase() { Globals.reset(); }

void tst_PackParameter::init()
{
    QString error;
    // Every test gets its own simulated controller. On failure, the error text becomes the failure
    // message.
    Bus = OpenHeldBus(&error);
    QVERIFY2(Bus, qPrintable(error));
    Globals->Session.Port = Bus->PortNumber();
    Log = std::make_unique<MessageLog>();
    Globals->SetLanguage(0);
    // Unlocked before the page is built, because only ResetPage reads the lock (see
    // writeButtonFollowsUnlockAtReset) and the write button must be enabled.
    Globals->Session.Unlocked = true;
    RParameter fresh;
    // The fresh set is stored for pack 1 and shown. Tests that write first set parameters 1 and
    // 11, because the fresh address value 0 is outside its limits of 1 to 2.
    Globals->Session.ParameterInfo->InitParameter(1, fresh);
    Globals->Session.DevInfo->StoreParameters(fresh);
    Page = std::make_unique<TFramePackParameter>(Globals->Session);
    ShowStored();
    // Counts are reset after setup, so only requests made by the test itself are counted.
    Bus->Engine().ResetCounts();
}

void tst_PackParameter::cleanup()
{
    // Torn down in reverse order of creation, so the page goes before the log and bus it works
    // with.
    Page.reset();
    Log.reset();
    Bus.reset();
}

void tst_PackParameter::gridRowsAndColumns()
{
    QTableView *grid = Grid();
    QCOMPARE(Rows(), 55);
    QCOMPARE(grid->model()->columnCount(), 6);
    // Column 0 holds the parameter number for RowOf and stays hidden; columns 1 to 5 are name,
    // unit, minimum, maximum and value.
    QVERIFY(grid->isColumnHidden(0));
    const QList<int> widths{290, 50, 100, 100, 100};
    for (int c = 1; c < 6; ++c)
        QCOMPARE(grid->columnWidth(c), widths[c - 1]);
    QCOMPARE(Header(1), Text(TextId::ParamColumnName));
    QCOMPARE(Header(5), Text(TextId::ParamColumnValue));
    QCOMPARE(grid->rowHeight(0), 25);

    // Number, name, unit, limits for limited entries only, value.
    QCOMPARE(Cell(0, 0), QStringLiteral("1"));
    QCOMPARE(Cell(0, 1), QStringLiteral("RS485地址"));
    // Parameter 1 shows its limits 1 and 2 beside a fresh value of 0, which is outside them.
    QCOMPARE(Cell(0, 3), QStringLiteral("1"));
    QCOMPARE(Cell(0, 4), QStringLiteral("2"));
    QCOMPARE(Cell(0, 5), QStringLiteral("0"));
    QCOMPARE(Cell(RowOf(11), 4), QStringLiteral("256"));
    QCOMPARE(Cell(RowOf(13), 2), TTextOper().GetUnitText(10));
    // Parameter 13 has a unit but no limits, so its minimum cell is empty.
    QCOMPARE(Cell(RowOf(13), 3), QString());
    QCOMPARE(ValueOf(13), QStringLiteral("0.00"));
    QCOMPARE(Cell(54, 0), QStringLiteral("160"));

    // Names follow the language of the moment the set is shown.
    Globals->SetLanguage(1);
    ShowStored();
    QCOMPARE(Cell(0, 1), QStringLiteral("RS485 address"));
    QCOMPARE(Header(1), Text(TextId::ParamColumnName));
    QCOMPARE(Get<QCheckBox>("CheckBox184")->text(), QStringLiteral(" Enable Led"));
    QCOMPARE(Get<QPushButton>("BtnReadParameter")->text(), Text(TextId::ButtonReadParameters));
}

void tst_PackParameter::rowColoursAndNameAlignment()
{
    QTableView *grid = Grid();
    Page->resize(1200, 640);
    Page->show();
    QVERIFY(QTest::qWaitForWindowExposed(Page.get()));
    // The viewport is grabbed once, and all pixel checks read this single image.
    const QImage image = grid->viewport()->grab().toImage();
    // Row 0 may become the current row when the window takes the focus, so
    // rows 1 to 3 (grid rows 2 to 4) are looked at; their minimum cells show
    // the row colour at their left.
    const auto pixel = [&](int row, int column, int dx) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        return image.pixelColor(r.left() + dx, r.center().y());
    };
    // Ten pixels in from the left edge of the minimum column, where these rows have no text. Rows
    // alternate between (249, 255, 225) and (223, 235, 255).
    QCOMPARE(pixel(1, 3, 10), QColor(249, 255, 225));
    QCOMPARE(pixel(2, 3, 10), QColor(223, 235, 255));
    QCOMPARE(pixel(3, 3, 10), QColor(249, 255, 225));

    // The name is right-aligned: ink in the right part of the cell, none in its left half.
    const QRect name = grid->visualRect(grid->model()->index(2, 1));
    int inkLeft = 0, inkRight = 0;
    // Counts pixels in the row-2 name cell, 2 pixels inside its border, that differ from that
    // row's background. Each is counted left or right of the cell's centre.
    for (int x = name.left() + 2; x < name.right() - 2; ++x)
        for (int y = name.top() + 2; y < name.bottom() - 2; ++y)
            if (image.pixelColor(x, y) != QColor(223, 235, 255))
                ++(x < name.center().x() ? inkLeft : inkRight);
    QCOMPARE(inkLeft, 0);
    QVERIFY(inkRight > 0);
}

void tst_PackParameter::switchPlaces_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("row");
    const QStringList groups{"GroupBox1", "GroupBox2", "GroupBox3"};
    // One data row per entry in SwitchPlaces. Group picks GroupBox1 to 3, and Column picks an x of
    // 3, 126, 249 or 373.
    for (const auto &place : TFramePackParameter::SwitchPlaces)
        QTest::addRow("%d", place.Number)
            << int(place.Number) << groups[place.Group] << QList<int>{3, 126, 249, 373}[place.Column] << int(place.Row);
}

void tst_PackParameter::switchPlaces()
{
    QFETCH(int, number);
    QFETCH(QString, group);
    QFETCH(int, x);
    QFETCH(int, row);
    auto *box = Get<QCheckBox>(QStringLiteral("CheckBox%1").arg(number).toLatin1().constData());
    QCOMPARE(box->parentWidget()->objectName(), group);
    // Each switch is 120 × 20 pixels, 26 pixels per row below a 20-pixel top. For example, row 2
    // gives y = 20 + 2 × 26 = 72.
    QCOMPARE(box->geometry(), QRect(x, 20 + row * 26, 120, 20));
    // Names[0] is the caption in language 0, the language init sets.
    QCOMPARE(box->text(), Globals->Session.ParameterInfo->Catalogue()[std::size_t(number)].Names[0]);
}

void tst_PackParameter::listsFollowTheSet()
{
    auto *balance = Get<QComboBox>("ComboBoxExt1");
    auto *shortCircuit = Get<QComboBox>("ComboBoxExt2");
    // The balance list has four entries. The value of parameter 20 selects the entry at the same
    // index.
    QCOMPARE(balance->count(), 4);
    QCOMPARE(balance->itemText(2), Text(TextId::BalanceMode2));
    QCOMPARE(shortCircuit->itemText(3), QStringLiteral("400"));

    RParameter set = Page->Parameters();
    TParameterInfo::SetIntValue(20, 2, set);
    Page->ShowParameters(set);
    QCOMPARE(balance->currentIndex(), 2);
    TParameterInfo::SetIntValue(20, 7, set);
    Page->ShowParameters(set);
    // A value with no matching entry, such as 7, leaves the list with no selection.
    QCOMPARE(balance->currentIndex(), -1); // no entry for 7

    // Without a selection the parameter keeps its value; a choice is stored.
    Page->CollectParameters();
    QCOMPARE(TParameterInfo::GetIntValue(20, Page->Parameters()), 7);
    balance->setCurrentIndex(3);
    // Index 2 of the short-circuit list is stored as value 2 in Items[140].
    shortCircuit->setCurrentIndex(2);
    Page->CollectParameters();
    QCOMPARE(TParameterInfo::GetIntValue(20, Page->Parameters()), 3);
    QCOMPARE(Page->Parameters().Items[140].Value, Decimal4::FromInt(2));
    // Slot 140 has no entry: shown again, the list is back at its first entry.
    Page->ShowParameters(Page->Parameters());
    QCOMPARE(shortCircuit->currentIndex(), 0);
}

void tst_PackParameter::writeButtonFollowsUnlockAtReset()
{
    auto *write = Get<QPushButton>("BtnWriteParameter");
    QVERIFY(write->isEnabled());
    Globals->Session.Unlocked = false;
    // Locking the session alone does not change the button.
    QVERIFY(write->isEnabled()); // only a reset looks at the lock
    auto *hint = Get<QLabel>("LabelUnlockHint");
    QVERIFY(!hint->isVisibleTo(Page.get()));
    Page->ResetPage();
    QVERIFY(!write->isEnabled());
    // A line tells why: the password unlocks writing.
    QVERIFY(hint->isVisibleTo(Page.get()));
    Page->ApplyTexts();
    QCOMPARE(hint->text(), TTextOper().GetText(TextId::UnlockHint));
    QVERIFY(!hint->text().isEmpty());
    // A locked reset leaves a grid of one row, with the editor hidden and its tag at 0.
    QCOMPARE(Rows(), 1);
    QVERIFY(!Editor()->isVisibleTo(Page.get()));
    QCOMPARE(Page->Edit1Tag(), 0);
}

void tst_PackParameter::portClosedSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("read") << "BtnReadParameter";
    QTest::newRow("write") << "BtnWriteParameter";
}

void tst_PackParameter::portClosedSendsNothing()
{
    QFETCH(QString, button);
    // With the port closed, either button logs only PortNotOpen. The typed value stays, and
    // nothing reaches the bus.
    Globals->Session.DevInfo->CloseSerial(Globals->Session.Port);
    Edit(30, "3333");
    Press(button.toLatin1().constData());
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::PortNotOpen)});
    QCOMPARE(ValueOf(30), QStringLiteral("3333"));
    QCOMPARE(Requests(), 0);
}

void tst_PackParameter::readShowsAndStores()
{
    // The simulated controller is given known values, so the read can be checked field by field,
    // including a list (20) and two switches.
    Bus->Engine().Modify(1, [](TSimPack &p) {
        p.Params.SetRaw(30, 3612);
        p.Params.SetRaw(1, 1);
        p.Params.SetRaw(20, 2);
        p.Params.SetSwitch(185, true);
        p.Params.SetSwitch(186, false);
    });
    Press("BtnReadParameter");
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::OperationSucceeded)});
    QCOMPARE(ValueOf(30), QStringLiteral("3612"));
    QCOMPARE(ValueOf(1), QStringLiteral("1"));
    QCOMPARE(Get<QComboBox>("ComboBoxExt1")->currentIndex(), 2);
    QVERIFY(Get<QCheckBox>("CheckBox185")->isChecked());
    QVERIFY(!Get<QCheckBox>("CheckBox186")->isChecked());
    // A successful read also stores the set in the session, and it is equal to what the page
    // shows.
    QCOMPARE(Globals->Session.DevInfo->GetParameters(1), Page->Parameters());

    // A failed read leaves the page and the stored set alone.
    Edit(30, "3000");
    // The next request gets no answer. The log shows the error text for code 0xAF, the page keeps
    // the unsent edit 3000, and the stored set keeps 3612.
    Bus->Engine().QueueFault(TSimFault::NoAnswer);
    Press("BtnReadParameter");
    QCOMPARE(Log->Last(), TTextOper().GetErrorText(0xAF));
    QCOMPARE(ValueOf(30), QStringLiteral("3000"));
    QCOMPARE(TParameterInfo::GetIntValue(30, Globals->Session.DevInfo->GetParameters(1)), 3612);
}

void tst_PackParameter::editWriteAndReadBack()
{
    Press("BtnReadParameter");
    Edit(30, "3555");
    QCOMPARE(ValueOf(30), QStringLiteral("3555"));
    // Parameter 13 goes to the controller as raw 50 for 0.5 and is shown back as "0.50", in
    // hundredths with two decimals.
    Edit(13, "0.5");
    Get<QCheckBox>("CheckBox183")->setChecked(false);
    Get<QCheckBox>("CheckBox244")->setChecked(true);
    Log->Clear();

    Press("BtnWriteParameter");
    QCOMPARE(Log->Texts(), (QStringList{Text(TextId::AskWriteParameters), Text(TextId::OperationSucceeded)}));
    QVERIFY(Log->Entries[0].Question);
    const TSimParameters params = SimParams();
    QCOMPARE(int(params.Raw(30)), 3555);
    QCOMPARE(int(params.Raw(13)), 50);
    QVERIFY(!params.Switch(183));
    QVERIFY(params.Switch(244));
    // Read back: the page shows what the controller holds now.
    QCOMPARE(Bus->Engine().RequestCount(1, 0x47), 2);
    QCOMPARE(ValueOf(13), QStringLiteral("0.50"));
    QCOMPARE(TParameterInfo::GetIntValue(30, Globals->Session.DevInfo->GetParameters(1)), 3555);
    // After the read-back, the editor is hidden.
    QVERIFY(!Editor()->isVisibleTo(Page.get()));
}

void tst_PackParameter::cancelledWriteSendsNothing()
{
    Edit(1, "1");
    Edit(11, "16");
    // The write question is answered Cancel, so only the question is logged and nothing is sent.
    Log->Answers = {QMessageBox::Cancel};
    Press("BtnWriteParameter");
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::AskWriteParameters)});
    QCOMPARE(Requests(), 0);
}

void tst_PackParameter::limitCheckStopsWriteAndExport_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("exporting");
    QTest::newRow("address 3, write") << 1 << "3"
                                      << "RS485 address"
                                      << "1 ~ 2" << false;
    QTest::newRow("address 3, export") << 1 << "3"
                                       << "RS485 address"
                                       << "1 ~ 2" << true;
    QTest::newRow("address 0, write") << 1 << "0"
                                      << "RS485 address"
                                      << "1 ~ 2" << false;
    QTest::newRow("cells 257, write") << 11 << "257"
                                      << "Battery node number"
                                      << "1 ~ 255" << false;
    QTest::newRow("cells 257, export") << 11 << "257"
                                       << "Battery node number"
                                       << "1 ~ 255" << true;
    // Values their field in the block cannot carry: they would be sent cut to their low bits.
    QTest::newRow("cells 256, write") << 11 << "256"
                                      << "Battery node number"
                                      << "1 ~ 255" << false;
    QTest::newRow("70000 mV, write") << 30 << "70000"
                                     << "Cell high voltage alarm"
                                     << "0 ~ 65535" << false;
    QTest::newRow("-5 mV, write") << 32 << "-5"
                                  << "Cell low voltage alarm"
                                  << "0 ~ 65535" << false;
    QTest::newRow("-100 degrees, write") << 99 << "-100"
                                         << "Environment high temperature protection"
                                         << "-40 ~ 215" << false;
    QTest::newRow("70000 mV, export") << 30 << "70000"
                                      << "Cell high voltage alarm"
                                      << "0 ~ 65535" << true;
}

void tst_PackParameter::limitCheckStopsWriteAndExport()
{
    QFETCH(int, number);
    QFETCH(QString, value);
    QFETCH(QString, name);
    QFETCH(QString, range);
    QFETCH(bool, exporting);
    // English names, matching the name column of the data rows. Parameters 1 and 11 are set valid
    // first so that only the entry under test fails.
    Globals->SetLanguage(1);
    ShowStored();
    Edit(1, "1");
    Edit(11, "16");
    Edit(number, value);
    Editor()->hide(); // the check must open it again
    // The editor is hidden and the current cell moved away, so the checks below prove that the
    // limit check itself reopened the editor on the faulty cell.
    Grid()->setCurrentIndex(Index(0, 1));
    DialogDriver dialogs;
    // No file dialog may open during the limit check; the dialog count of 0 checks this.
    dialogs.AnswerEveryDialog();

    Press(exporting ? "BtnExpParameter" : "BtnWriteParameter");
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::OutOfRange) + "--" + name + " (" + range + ")"});
    QCOMPARE(int(dialogs.FileDialogs.size()), 0);
    QCOMPARE(Requests(), 0);
    QVERIFY(Editor()->isVisibleTo(Page.get()));
    // The editor's tag is the faulty entry's row plus one.
    QCOMPARE(Page->Edit1Tag(), RowOf(number) + 1);
    QCOMPARE(Editor()->text(), value);
    QCOMPARE(Grid()->currentIndex().row(), RowOf(number));
    QCOMPARE(Grid()->currentIndex().column(), 5);
}

void tst_PackParameter::restoreLetsTheWriteThrough()
{
    // Built in language 0 before any edit, for comparison with the export's message at the end.
    const QString addressFault = Text(TextId::OutOfRange) + "--" + Page->Parameters().Items[1].Names[0] + " (1 ~ 2)";
    Edit(1, "3");
    Get<QCheckBox>("CheckBoxRestore")->setChecked(true);
    // A value that differs from the controller's default, so the restore's effect shows on
    // parameter 30.
    Bus->Engine().Modify(1, [](TSimPack &p) { p.Params.SetRaw(30, 1234); });

    // Restore ticked: no limit check, straight to the question, which names the restore.
    Log->Answers = {QMessageBox::Cancel};
    Press("BtnWriteParameter");
    QCOMPARE(Log->Texts(), QStringList{Text(TextId::AskRestoreDefaults)});
    QCOMPARE(Requests(), 0);
    QVERIFY(Get<QCheckBox>("CheckBoxRestore")->isChecked());

    // A value its field cannot carry is refused even then.
    Edit(30, "70000");
    Log->Clear();
    Press("BtnWriteParameter");
    QCOMPARE(Log->Texts(),
             QStringList{Text(TextId::OutOfRange) + "--" + Page->Parameters().Items[30].Names[0] + " (0 ~ 65535)"});
    QCOMPARE(Requests(), 0);
    // A value in range, so the restore write can go through.
    Edit(30, "3000");

    Log->Clear();
    Press("BtnWriteParameter");
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    // The page's 3000 is not what ends up in the controller. After a restore, both controller and
    // page hold the default 3550.
    QCOMPARE(int(SimParams().Raw(30)), 3550); // the controller's defaults
    QCOMPARE(ValueOf(30), QStringLiteral("3550"));
    // The restore is asked for once: the box is clear for the next write.
    QVERIFY(!Get<QCheckBox>("CheckBoxRestore")->isChecked());
    Edit(1, "1");
    // Address 1 again, since a normal write checks limits.
    Edit(30, "3456");
    Log->Clear();
    Press("BtnWriteParameter");
    QCOMPARE(Log->Texts().first(), Text(TextId::AskWriteParameters));
    QCOMPARE(int(SimParams().Raw(30)), 3456);

    // Export still checks the limits, whatever the restore box says.
    Get<QCheckBox>("CheckBoxRestore")->setChecked(true);
    Edit(1, "3");
    Log->Clear();
    DialogDriver dialogs;
    dialogs.AnswerEveryDialog();
    Press("BtnExpParameter");
    QCOMPARE(Log->Texts(), QStringList{addressFault});
    QCOMPARE(int(dialogs.FileDialogs.size()), 0);
}

// An import goes on top of the set last read and marks what it changes, so
// the user sees before writing what a partial file would touch.
void tst_PackParameter::importMarksChanges()
{
    // Gives 30 and 70 known values before the read, so the file below can change one and repeat
    // the other.
    Bus->Engine().Modify(1, [](TSimPack &p) {
        p.Params.SetRaw(30, 3650);
        p.Params.SetRaw(70, 3700);
    });
    Press("BtnReadParameter");
    const QString read70 = ValueOf(70);
    QCOMPARE(ValueOf(30), QStringLiteral("3650"));
    const bool dfet = Get<QCheckBox>("CheckBox185")->isChecked();

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("partial.prt"));
    QFile partial(file);
    QVERIFY(partial.open(QIODevice::WriteOnly));
    // Header then three lines: 030 with a new value, 070 with the value just read, and 185 with
    // the switch inverted. Everything else is left out.
    partial.write(
        QStringLiteral("No.,Value\r\n030,3600\r\n070,%1\r\n185,%2\r\n").arg(read70).arg(dfet ? 0 : 1).toUtf8());
    partial.close();
    {
        DialogDriver dialogs;
        dialogs.AnswerEveryDialog(file);
        Press("BtnImpParameter");
    }
    QCOMPARE(ValueOf(30), QStringLiteral("3600"));
    QCOMPARE(ValueOf(70), read70); // in the file, unchanged
    QCOMPARE(Page->Parameters().Items[72].Value,
             Globals->Session.DevInfo->GetParameters(1).Items[72].Value); // not in the file
    // Only entries whose value the file changed are marked: 30 and 185. Parameter 70 came with the
    // same value, and 72 was not in the file.
    QVERIFY(Page->IsMarked(30));
    QVERIFY(Page->IsMarked(185));
    QVERIFY(!Page->IsMarked(70));
    QVERIFY(!Page->IsMarked(72));
    QVERIFY(Index(RowOf(30), 5).data(TFramePackParameter::ChangedRole).toBool());
    QVERIFY(!Index(RowOf(70), 5).data(TFramePackParameter::ChangedRole).toBool());
    // A marked switch gets a style sheet, and an unmarked one has none.
    QVERIFY(!Get<QCheckBox>("CheckBox185")->styleSheet().isEmpty());
    QVERIFY(Get<QCheckBox>("CheckBox186")->styleSheet().isEmpty());
    // For the documentation: the page after a partial import, in both languages.
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR"); !folder.isEmpty()) {
        Page->resize(1200, 640);
        Page->show();
        Grid()->scrollTo(Index(RowOf(30), 5));
        // Lets the page apply pending layout before the grab.
        QCoreApplication::processEvents(); // the layout the captions asked for
        QVERIFY(Page->grab().save(QDir(folder).filePath("parameters-import-zh.png")));
        Globals->SetLanguage(1);
        const RParameter shown = Page->Parameters();
        Page->ResetPage();
        Page->ShowParameters(shown);
        Page->ApplyTexts();
        // Marks are set again after the re-show, by comparing with the stored set for pack 1.
        Page->MarkChanges(Globals->Session.DevInfo->GetParameters(1));
        Grid()->scrollTo(Index(RowOf(30), 5));
        QCoreApplication::processEvents();
        QVERIFY(Page->grab().save(QDir(folder).filePath("parameters-import-en.png")));
        // Back to language 0, which the rest of this test expects.
        Globals->SetLanguage(0);
    }

    // A fresh read shows the pack as it is, without marks.
    Press("BtnReadParameter");
    QVERIFY(!Page->IsMarked(30));
    QVERIFY(!Index(RowOf(30), 5).data(TFramePackParameter::ChangedRole).toBool());
}

void tst_PackParameter::failedWriteKeepsValues()
{
    Edit(1, "1");
    Edit(11, "16");
    Edit(30, "3456");
    // The controller answers the write with an error return. The log shows the text for code 0x04,
    // the page keeps 3456, and no read-back is sent.
    Bus->Engine().QueueFault(TSimFault::ErrorRtn);
    Press("BtnWriteParameter");
    QCOMPARE(Log->Last(), TTextOper().GetErrorText(0x04));
    QCOMPARE(ValueOf(30), QStringLiteral("3456"));
    QCOMPARE(Bus->Engine().RequestCount(1, 0x47), 0); // no read-back
}

void tst_PackParameter::failedReadBackStillSucceeds()
{
    Edit(1, "1");
    Edit(11, "16");
    Edit(30, "3456");
    // The empty fault list is used up by the write, so the write is answered normally; the queued
    // NoAnswer then hits the read-back.
    Bus->Engine().QueueFaults({});                 // the write is answered
    Bus->Engine().QueueFault(TSimFault::NoAnswer); // the read-back is not
    Press("BtnWriteParameter");
    // The write counts as a success even though its read-back failed.
    QCOMPARE(Log->Last(), Text(TextId::OperationSucceeded));
    QCOMPARE(int(SimParams().Raw(30)), 3456);
    QCOMPARE(ValueOf(30), QStringLiteral("3456"));
    QCOMPARE(ValueOf(1), QStringLiteral("1"));
    // The store stays at the fresh set's 0, because nothing was read back.
    QCOMPARE(TParameterInfo::GetIntValue(30, Globals->Session.DevInfo->GetParameters(1)), 0); // store unchanged
}

void tst_PackParameter::blankCellLeavesValue()
{
    RParameter set = Page->Parameters();
    TParameterInfo::SetIntValue(30, 3500, set);
    Page->ShowParameters(set);
    // A blank value cell is accepted by the model, but collecting leaves the parameter's 3500
    // unchanged.
    QVERIFY(Grid()->model()->setData(Index(RowOf(30), 5), QStringLiteral("   ")));
    Page->CollectParameters();
    QCOMPARE(TParameterInfo::GetIntValue(30, Page->Parameters()), 3500);

    // Leaving the editor with blanks changes nothing either.
    Edit(30, "   ");
    QCOMPARE(ValueOf(30), QStringLiteral("   "));
    // Leaving the editor with only blanks keeps the blank text in the cell and logs no warning.
    QVERIFY(Log->Entries.isEmpty());
}

void tst_PackParameter::editorKeyFilterAndNumberCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("valid");
    // Letters and blanks are dropped while typing; digits, minus and point get through. Whether
    // the text is a number is decided only on leaving, and "1-2", "1.2.3" and a lone minus fail.
    QTest::newRow("letter dropped") << "12a"
                                    << "12" << true;
    QTest::newRow("negative decimal") << "-2.5"
                                      << "-2.5" << true;
    QTest::newRow("blank dropped") << "3 5"
                                   << "35" << true;
    QTest::newRow("minus inside") << "1-2"
                                  << "1-2" << false;
    QTest::newRow("two points") << "1.2.3"
                                << "1.2.3" << false;
    QTest::newRow("only a minus") << "-"
                                  << "-" << false;
}

void tst_PackParameter::editorKeyFilterAndNumberCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, valid);
    RParameter set = Page->Parameters();
    TParameterInfo::SetIntValue(51, 55, set);
    Page->ShowParameters(set);
    Grid()->setCurrentIndex(Index(RowOf(51), 5));
    QCOMPARE(Editor()->text(), QStringLiteral("55"));
    // The editor sits exactly over the value cell it edits.
    QCOMPARE(Editor()->geometry(), Grid()->visualRect(Index(RowOf(51), 5)));
    Editor()->clear();
    QTest::keyClicks(Editor(), typed);
    QCOMPARE(Editor()->text(), shown);
    QTest::keyClick(Editor(), Qt::Key_Return); // Enter leaves the value like moving away does
    if (valid) {
        QVERIFY(Log->Entries.isEmpty());
        QCOMPARE(ValueOf(51), shown);
    } else {
        QCOMPARE(Log->Texts(), QStringList{Text(TextId::InvalidNumber)});
        QCOMPARE(Log->Entries[0].Icon, QMessageBox::Warning);
        // An invalid number logs one warning and puts the cell back to its shown value, 55.
        QCOMPARE(ValueOf(51), QStringLiteral("55"));
    }
    // Another cell hides the editor.
    Grid()->setCurrentIndex(Index(RowOf(51), 1));
    QVERIFY(!Editor()->isVisibleTo(Page.get()));
}

void tst_PackParameter::dfetSwitchAlone()
{
    RParameter set = Page->Parameters();
    // Switches 185 and 186 are independent. Turning 185 on keeps 186 on, and turning 186 off
    // leaves 185 on.
    TParameterInfo::SetSwitch(186, true, set);
    Page->ShowParameters(set);
    Get<QCheckBox>("CheckBox185")->setChecked(true);
    Page->CollectParameters();
    QVERIFY(TParameterInfo::IsSwitchOn(185, Page->Parameters()));
    QVERIFY(TParameterInfo::IsSwitchOn(186, Page->Parameters()));
    Get<QCheckBox>("CheckBox186")->setChecked(false);
    Page->CollectParameters();
    QVERIFY(TParameterInfo::IsSwitchOn(185, Page->Parameters()));
    QVERIFY(!TParameterInfo::IsSwitchOn(186, Page->Parameters()));
}

void tst_PackParameter::exportAndImportFile()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("pack1.prt"));
    Edit(1, "2");
    Edit(11, "16");
    Edit(13, "0.25");
    Edit(30, "3600");
    Get<QCheckBox>("CheckBox185")->setChecked(true);
    {
        DialogDriver dialogs;
        dialogs.AnswerEveryDialog(file);
        Log->Clear();
        Press("BtnExpParameter");
        // Exactly one file dialog is opened, and it is answered with the temporary file name.
        QCOMPARE(int(dialogs.FileDialogs.size()), 1);
        QCOMPARE(Log->Entries.size(), 1);
        QVERIFY(Log->Last().startsWith(Text(TextId::OperationSucceeded)));
    }
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    // Each entry begins a CRLF line with its number padded to three digits and its value at three
    // decimals. More fields follow after the comma.
    QVERIFY(text.contains(QStringLiteral("\r\n030,3600.000,")));
    QVERIFY(text.contains(QStringLiteral("\r\n013,0.250,")));

    // Back to a fresh page, then load the file.
    ShowStored();
    QCOMPARE(ValueOf(30), QStringLiteral("0"));
    {
        DialogDriver dialogs;
        dialogs.AnswerEveryDialog(file);
        Log->Clear();
        Press("BtnImpParameter");
        QCOMPARE(Log->Texts(), QStringList{Text(TextId::OperationSucceeded)});
    }
    QCOMPARE(ValueOf(30), QStringLiteral("3600"));
    // Import puts values back in the grid's own formats: two decimals for 13, whole numbers for 30
    // and 1.
    QCOMPARE(ValueOf(13), QStringLiteral("0.25"));
    QCOMPARE(ValueOf(1), QStringLiteral("2"));
    QVERIFY(Get<QCheckBox>("CheckBox185")->isChecked());
    QCOMPARE(TParameterInfo::GetIntValue(30, Globals->Session.DevInfo->GetParameters(1)),
             0); // the store is not touched
    // Import changes only the page; nothing is stored or sent.
    QCOMPARE(Requests(), 0);
}

void tst_PackParameter::importCancelledOrBrokenLeavesPage()
{
    Edit(30, "3456");
    {
        DialogDriver dialogs; // no file name: the dialog is cancelled
        // With no file name, the dialog counts as opened but cancelled, and the page keeps 3456.
        dialogs.AnswerEveryDialog();
        Press("BtnImpParameter");
        QCOMPARE(int(dialogs.FileDialogs.size()), 1);
    }
    QCOMPARE(ValueOf(30), QStringLiteral("3456"));

    // A file that breaks off part way: its error is shown, the page keeps its values.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("broken.prt"));
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // A valid first line for 31, then a line that cannot be parsed.
    broken.write("No.,Value,Unit,Minimum,Maximum,Name\r\n031,3300.000\r\nnot a line\r\n");
    broken.close();
    DialogDriver dialogs;
    dialogs.AnswerEveryDialog(file);
    Log->Clear();
    Press("BtnImpParameter");
    QCOMPARE(Log->Entries.size(), 1);
    QVERIFY(Log->Last() != Text(TextId::OperationSucceeded));
    QCOMPARE(ValueOf(30), QStringLiteral("3456"));
    // Parameter 31 stays at 0 although the file's first line held 3300, so nothing from a broken
    // file is applied.
    QCOMPARE(ValueOf(31), QStringLiteral("0"));
}

QTEST_MAIN(tst_PackParameter)
#include "tst_PackParameter.moc"
