/*
 * Provides the parameter page of the selected pack: a parameter table with an inline editor on the
 * left, and on the right a panel of switch check boxes, two lists, a restore box and four buttons.
 * PageSet is the working set: ShowParameters pushes it into the table, lists and switches, and
 * CollectParameters pulls the edits back before a write or export. Reads and writes run through a
 * TOnDemandCommand, whose work callable captures copies of the address and pack plus shared result
 * holders; the completion callable updates the page and LastRead on success. Import lays a file
 * over the last read set and marks the parameters that differ. The SwitchPlaces table drives where
 * each switch sits, and its columns are refitted when texts change.
 */
#include "pages/PackParameter.h"

#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "core/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
#include "model/ValueRange.h"
#include "widgets/ComboBoxView.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"
#include "widgets/OnDemand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// One entry per switch check box, giving the parameter number, its group (function, alarm or
// protection control) and its row and column within the group. Entry i belongs to SwitchBoxes[i]
// everywhere in this class.
const std::array<TFramePackParameter::RSwitchPlace, 8 + 14 + 15> TFramePackParameter::SwitchPlaces{{
    // function switches
    {186, 0, 0, 0},
    {180, 0, 0, 1},
    {184, 0, 0, 2},
    {182, 0, 0, 3},
    {185, 0, 1, 0},
    {181, 0, 1, 1},
    {183, 0, 1, 2},
    {187, 0, 1, 3},
    // alarm enable switches
    {203, 1, 0, 0},
    {201, 1, 0, 1},
    {213, 1, 0, 2},
    {211, 1, 0, 3},
    {202, 1, 1, 0},
    {200, 1, 1, 1},
    {212, 1, 1, 2},
    {210, 1, 1, 3},
    {207, 1, 2, 0},
    {209, 1, 2, 1},
    {205, 1, 2, 2},
    {206, 1, 3, 0},
    {208, 1, 3, 1},
    {204, 1, 3, 2},
    // protection enable switches
    {233, 2, 0, 0},
    {231, 2, 0, 1},
    {243, 2, 0, 2},
    {241, 2, 0, 3},
    {232, 2, 1, 0},
    {230, 2, 1, 1},
    {242, 2, 1, 2},
    {240, 2, 1, 3},
    {237, 2, 2, 0},
    {239, 2, 2, 1},
    {234, 2, 2, 2},
    {235, 2, 2, 3},
    {236, 2, 3, 0},
    {238, 2, 3, 1},
    {244, 2, 3, 2},
}};

namespace {

constexpr int PanelWidth = 500;
// Design left edges of the four switch columns; their count also sets the number of columns
// FitCaptions lays out.
constexpr std::array<int, 4> SwitchX{3, 126, 249, 373};
constexpr int SwitchTop = 20;
// Example: a switch in row 3 sits at 20 + 3 * 26 = 98 pixels from the group's top.
constexpr int SwitchPitch = 26;
constexpr int SwitchWidth = 120;
constexpr int SwitchHeight = 20;
// A value that differs from the last read set: bold amber caption.
const QString ChangedStyle = QStringLiteral("color: #B04000; font-weight: bold;");

} // namespace

// The editor is created on the grid's viewport in the initializer list, so the grid must already
// exist when the editor is built.
TFramePackParameter::TFramePackParameter(TSession &session, QWidget *parent)
    : QWidget(parent), Session(session), GridModel(new TParameterTableModel(PageSet, this)),
      StringGrid1(new QTableView(this)), Edit1(new QLineEdit(StringGrid1->viewport()))
{
    setObjectName(QStringLiteral("FramePackParameter1"));
    BuildGrid();

    auto *panel = new QWidget(this);
    Panel = panel;
    panel->setFixedWidth(PanelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 0, 0, 4);
    // Group heights follow from the row counts: 20 + 2 * 26 + 4 = 76 pixels for two rows and 128
    // for four.
    GroupBox1 = BuildSwitchGroup("GroupBox1", "功能控制", 0, 2);
    GroupBox2 = BuildSwitchGroup("GroupBox2", "报警控制", 1, 4);
    GroupBox3 = BuildSwitchGroup("GroupBox3", "保护控制", 2, 4);
    GroupBox4 = BuildOtherGroup();
    CheckBoxRestore = new QCheckBox(QStringLiteral("恢复默认参数"), panel);
    CheckBoxRestore->setObjectName(QStringLiteral("CheckBoxRestore"));
    for (QWidget *w :
         {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox2), static_cast<QWidget *>(GroupBox3),
          static_cast<QWidget *>(GroupBox4), static_cast<QWidget *>(CheckBoxRestore)})
        column->addWidget(w);
    column->addStretch(1);
    LabelUnlockHint = new QLabel(panel);
    LabelUnlockHint->setObjectName(QStringLiteral("LabelUnlockHint"));
    LabelUnlockHint->setWordWrap(true);
    column->addWidget(LabelUnlockHint);
    LabelProgress = new QLabel(panel);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    column->addWidget(LabelProgress);
    column->addWidget(BuildButtonBar());
    // Created after the button bar and restore box exist, because those are the controls handed to
    // it.
    Command = new TOnDemandCommand(LabelProgress, this);
    Command->SetControls({ButtonBar, CheckBoxRestore});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(panel);
    // ResetPage uses the grid, lists, buttons and hint, so it runs only after everything is built.
    ResetPage();
}

// ---- building ----------------------------------------------------------------

QGroupBox *TFramePackParameter::BuildSwitchGroup(const char *name, const char *design, quint8 group, int rows)
{
    auto *box = new QGroupBox(QString::fromUtf8(design), this);
    box->setObjectName(QLatin1String(name));
    box->setFixedHeight(SwitchTop + rows * SwitchPitch + 4);
    // Scans the whole table but builds only this group's switches, storing each at its table index
    // so SwitchBoxes stays aligned. All slots are filled once the three group calls have run.
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i) {
        const RSwitchPlace &place = SwitchPlaces[i];
        if (place.Group != group)
            continue;
        auto *check = new QCheckBox(box);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(place.Number));
        // Example: row 1, column 2 is placed at x 249, y 46, and is 120 by 20 pixels.
        check->setGeometry(SwitchX[place.Column], SwitchTop + place.Row * SwitchPitch, SwitchWidth, SwitchHeight);
        SwitchBoxes[i] = check;
    }
    return box;
}

QGroupBox *TFramePackParameter::BuildOtherGroup()
{
    auto *box = new QGroupBox(QStringLiteral("其它控制"), this);
    box->setObjectName(QStringLiteral("GroupBox4"));
    Label2 = new QLabel(QStringLiteral("均衡模式"), box);
    Label3 = new QLabel(QStringLiteral("短路保护"), box);
    ComboBoxExt1 = new QComboBox(box);
    ComboBoxExt1->setObjectName(QStringLiteral("ComboBoxExt1"));
    ComboBoxExt1->setMinimumWidth(150);
    // As wide as the longest mode of the current language.
    ComboBoxExt1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBoxExt2 = new QComboBox(box);
    ComboBoxExt2->setObjectName(QStringLiteral("ComboBoxExt2"));
    ComboBoxExt2->setMinimumWidth(80);
    ComboBoxExt2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A choice made by the user updates the list's selection; SetCombo blocks these signals when
    // the page sets the index itself.
    connect(ComboBoxExt1, &QComboBox::currentIndexChanged, this,
            [this] { TakeComboIndex(BalanceList, *ComboBoxExt1); });
    connect(ComboBoxExt2, &QComboBox::currentIndexChanged, this,
            [this] { TakeComboIndex(ShortCircuitList, *ComboBoxExt2); });
    auto *row = new QHBoxLayout(box);
    row->addWidget(Label2);
    row->addWidget(ComboBoxExt1);
    row->addSpacing(20);
    row->addWidget(Label3);
    row->addWidget(ComboBoxExt2);
    row->addWidget(new QLabel(QStringLiteral("mV"), box));
    row->addStretch(1);
    return box;
}

QWidget *TFramePackParameter::BuildButtonBar()
{
    auto *bar = new QWidget(this);
    ButtonBar = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Buttons are added to the row in call order, which is the order seen on screen.
    const auto button = [bar, row](const char *name, const char *design) {
        auto *b = new QPushButton(QString::fromUtf8(design), bar);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    BtnReadParameter = button("BtnReadParameter", "读参数");
    BtnWriteParameter = button("BtnWriteParameter", "写参数");
    BtnImpParameter = button("BtnImpParameter", "导入参数");
    BtnExpParameter = button("BtnExpParameter", "导出参数");
    BtnReadParameter->setDefault(true);
    connect(BtnReadParameter, &QPushButton::clicked, this, &TFramePackParameter::BtnReadParameterClick);
    connect(BtnWriteParameter, &QPushButton::clicked, this, &TFramePackParameter::BtnWriteParameterClick);
    connect(BtnImpParameter, &QPushButton::clicked, this, &TFramePackParameter::BtnImpParameterClick);
    connect(BtnExpParameter, &QPushButton::clicked, this, &TFramePackParameter::BtnExpParameterClick);
    return bar;
}

// ---- page operations -------------------------------------------------------------

void TFramePackParameter::FillLists()
{
    // Rebuilds both lists: four balance modes with captions from consecutive text ids and values
    // "0" to "3".
    BalanceList.Clear();
    for (int value = 0; value < 4; ++value)
        BalanceList.AddItem(TTextOper().GetText(quint16(TextId::BalanceMode0 + value)), QString::number(value));
    BalanceList.ItemIndex = 0;
    ShortCircuitList.Clear();
    for (int value = 0; value < 4; ++value)
        ShortCircuitList.AddItem(QString::number((value + 1) * 100), QString::number(value));
    ShortCircuitList.ItemIndex = 0;
    ShowComboBox(*ComboBoxExt1, BalanceList);
    ShowComboBox(*ComboBoxExt2, ShortCircuitList);
}

void TFramePackParameter::ResetPage()
{
    ResetGrid();
    FillLists();
    // Writing is allowed only in an unlocked session, and the hint appears otherwise. This is
    // checked only when the page is reset.
    BtnWriteParameter->setEnabled(Session.Unlocked);
    LabelUnlockHint->setVisible(!Session.Unlocked);
}

void TFramePackParameter::ShowParameters(const RParameter &set)
{
    // PageSet is replaced first, because the table, lists and switches below are all filled from
    // it.
    PageSet = set;
    HideEditor();
    ClearMarks();
    // The modulo keeps the language index inside the supported range.
    GridModel->Show(Session.TextKind.load() % LanguageCount);
    SetCombo(ComboBoxExt1, BalanceList, BalanceModeParameter);
    SetCombo(ComboBoxExt2, ShortCircuitList, ShortCircuitParameter);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        SwitchBoxes[i]->setChecked(TParameterInfo::IsSwitchOn(SwitchPlaces[i].Number, PageSet));
    FitColumns();
}

void TFramePackParameter::SetCombo(QComboBox *view, TComboBoxExt &list, quint8 number)
{
    // Example: a parameter value of 2 becomes "2" and selects the item holding "2". A value not in
    // the list, or a list without values, gives -1 and the view shows no selection.
    const QString value = QString::number(TParameterInfo::GetIntValue(number, PageSet));
    list.ItemIndex = list.Values ? int(list.Values->indexOf(value)) : -1;
    // The blocker stops this programmatic change from running TakeComboIndex again.
    const QSignalBlocker blocker(view);
    view->setCurrentIndex(list.ItemIndex);
}

void TFramePackParameter::ApplyTexts()
{
    const auto text = [](quint16 id) { return TTextOper().GetText(id); };
    BtnReadParameter->setText(text(TextId::ButtonReadParameters));
    BtnWriteParameter->setText(text(TextId::ButtonWriteParameters));
    BtnImpParameter->setText(text(TextId::ButtonImportParameters));
    BtnExpParameter->setText(text(TextId::ButtonExportParameters));
    GroupBox1->setTitle(text(TextId::GroupFunctionControl));
    GroupBox2->setTitle(text(TextId::GroupAlarmControl));
    GroupBox3->setTitle(text(TextId::GroupProtectControl));
    GroupBox4->setTitle(text(TextId::GroupOtherControl));
    Label2->setText(text(TextId::LabelBalanceMode));
    Label3->setText(text(TextId::LabelShortCircuit));
    CheckBoxRestore->setText(text(TextId::RestoreDefaults));
    LabelUnlockHint->setText(text(TextId::UnlockHint));
    const std::size_t language = Session.TextKind.load() % LanguageCount;
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        SwitchBoxes[i]->setText(Session.ParameterInfo->Catalogue()[SwitchPlaces[i].Number].Names[language]);
    FitCaptions();
}

// Captions of every language show whole: a switch column is as wide as its
// widest caption (at least the design's 120 pixels), the panel as wide as
// its switch columns and its other rows need (at least the design's 500),
// and the grid's columns share what is left (FitColumns).
void TFramePackParameter::FitCaptions()
{
    // Every switch column starts at the design width of 120 pixels and only grows.
    std::array<int, SwitchX.size()> widths{};
    widths.fill(SwitchWidth);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        widths[SwitchPlaces[i].Column] = std::max(widths[SwitchPlaces[i].Column], SwitchBoxes[i]->sizeHint().width());
    std::array<int, SwitchX.size()> lefts{};
    lefts[0] = SwitchX[0];
    for (std::size_t c = 1; c < lefts.size(); ++c)
        lefts[c] = std::max(SwitchX[c], lefts[c - 1] + widths[c - 1] + 3);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i) {
        const RSwitchPlace &place = SwitchPlaces[i];
        SwitchBoxes[i]->setGeometry(lefts[place.Column], SwitchTop + place.Row * SwitchPitch, widths[place.Column],
                                    SwitchHeight);
    }
    const int margins = Panel->layout()->contentsMargins().left() + Panel->layout()->contentsMargins().right();
    // Right edge of the last switch column plus 8 pixels for the group box frame.
    const int switches = lefts.back() + widths.back() + 8;
    const int others = std::max({GroupBox4->layout()->minimumSize().width(), ButtonBar->minimumSizeHint().width(),
                                 CheckBoxRestore->sizeHint().width()});
    // The panel never goes below the design's 500 pixels.
    Panel->setFixedWidth(std::max({PanelWidth, switches + margins, others + margins}));
    FitColumns();
}

void TFramePackParameter::CollectParameters()
{
    // Rows without a parameter number are skipped. A cell that does not parse keeps the slot's
    // previous value.
    for (int row = 0; row < GridModel->rowCount(); ++row) {
        const std::optional<quint8> number = GridModel->NumberAt(row);
        if (!number)
            continue;
        // An emptied cell leaves the slot as it was.
        if (const auto parsed = Decimal4::Parse(GridModel->ValueText(row).trimmed()))
            TParameterInfo::SetValue(*number, PageSet, *parsed);
    }
    // A list without a selection leaves its parameter as it was.
    bool ok = false;
    if (const int mode = BalanceList.Value().toInt(&ok); ok)
        TParameterInfo::SetIntValue(BalanceModeParameter, mode, PageSet);
    if (const int level = ShortCircuitList.Value().toInt(&ok); ok)
        TParameterInfo::SetIntValue(ShortCircuitParameter, level, PageSet);
    // Every switch is written back from its box, whether or not it was touched.
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        TParameterInfo::SetSwitch(SwitchPlaces[i].Number, SwitchBoxes[i]->isChecked(), PageSet);
}

bool TFramePackParameter::CheckLimits(bool withLimits)
{
    // Only the first value out of range is reported.
    const std::optional<RRangeFault> fault = ValueRange::FirstFault(PageSet, withLimits);
    if (!fault)
        return true;
    // The editor opens on the faulty parameter before the warning, so the user lands on the value
    // to correct.
    OpenValueEditor(fault->Number);
    ShowWarning(
        this,
        ValueRange::FaultMessage(PageSet.Items[fault->Number], fault->Range, Session.TextKind.load() % LanguageCount));
    return false;
}

void TFramePackParameter::ClearMarks()
{
    // Clears every kind of mark: table rows, switch styles and the balance-mode caption.
    Marked.clear();
    GridModel->SetMarked(Marked);
    for (QCheckBox *box : SwitchBoxes)
        box->setStyleSheet(QString());
    Label2->setStyleSheet(QString());
}

void TFramePackParameter::MarkChanges(const RParameter &base)
{
    ClearMarks();
    // Only defined parameters are compared, each against the base entry with the same number.
    for (const RParameterKind &kind : PageSet.Items)
        if (kind.Defined && kind.Value != base.Items[kind.Number].Value)
            Marked.append(kind.Number);
    GridModel->SetMarked(Marked);
    for (std::size_t i = 0; i < SwitchPlaces.size(); ++i)
        if (Marked.contains(SwitchPlaces[i].Number))
            SwitchBoxes[i]->setStyleSheet(ChangedStyle);
    // Of the two lists, only the balance mode gets a visible mark.
    if (Marked.contains(BalanceModeParameter))
        Label2->setStyleSheet(ChangedStyle);
}

bool TFramePackParameter::IsMarked(quint8 number) const { return Marked.contains(number); }

void TFramePackParameter::RememberRead(const RParameter &set)
{
    // LastRead is the base for later imports and their change marks.
    LastRead = set;
    Session.DevInfo->StoreParameters(set);
}

// ---- buttons ----------------------------------------------------------------------------

// A second command is refused while one runs (its buttons are disabled too).
bool TFramePackParameter::PortReady() { return !Command->Busy() && OnDemand::PortReady(Session, this); }

void TFramePackParameter::BtnReadParameterClick()
{
    if (!PortReady())
        return;
    // Shared because both callables use the set, and they may run after this method returns.
    auto set = std::make_shared<RParameter>();
    Session.ParameterInfo->InitParameter(Session.SelectedPack, *set);
    TDevInfo *model = Session.DevInfo.get();
    // Address and pack are copied, so changing the selection while the command runs does not
    // redirect it.
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    Command->Run(
        TTextOper().GetText(TextId::ReadingParameters),
        [model, address, pack, set] { return model->ReadParameter(address, pack, *set); },
        [this, set](quint8 code) {
            // On failure the page and LastRead stay as they were; the result is shown either way.
            if (code == ResultCode::Success) {
                ShowParameters(*set);
                RememberRead(*set);
            }
            OnDemand::ShowResult(this, code);
        });
}

void TFramePackParameter::BtnWriteParameterClick()
{
    if (!PortReady())
        return;
    // Read before the command starts, because a started write unticks the box.
    const bool restore = CheckBoxRestore->isChecked();
    // The page's edits are collected into PageSet before the limits are checked.
    CollectParameters();
    // Every value must reach the pack as it is; the catalogue's limits are
    // left to the controller when it restores its defaults.
    if (!CheckLimits(!restore))
        return;
    const bool asked = restore
        ? OnDemand::Confirm(this, TextId::AskRestoreDefaults, QStringLiteral("你确定要写入参数并恢复默认参数吗?"))
        : OnDemand::Confirm(this, TextId::AskWriteParameters, QStringLiteral("你确定要修改参数吗?"));
    if (!asked)
        return;
    // The write and the read-back of what the controller now holds run as
    // one command; when the read-back fails the page keeps the values just
    // written.
    struct RWrite
    {
        RParameter Written;
        RParameter ReadBack;
        bool HaveReadBack = false;
    };
    auto write = std::make_shared<RWrite>();
    // A snapshot of the page, so edits made while the command runs do not change what is sent.
    write->Written = PageSet;
    Session.ParameterInfo->InitParameter(Session.SelectedPack, write->ReadBack);
    TDevInfo *model = Session.DevInfo.get();
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    const bool started = Command->Run(
        TTextOper().GetText(TextId::WritingParameters),
        [model, address, pack, restore, write] {
            // The read-back runs only after a successful write, and the code returned is always
            // the write's own result.
            const quint8 code = model->WriteParameter(address, write->Written, restore);
            if (code == ResultCode::Success)
                write->HaveReadBack = model->ReadParameter(address, pack, write->ReadBack) == ResultCode::Success;
            return code;
        },
        [this, write](quint8 code) {
            // If the write succeeded but the read-back failed, the page keeps its values and
            // LastRead is unchanged.
            if (code == ResultCode::Success && write->HaveReadBack) {
                ShowParameters(write->ReadBack);
                RememberRead(write->ReadBack);
            }
            OnDemand::ShowResult(this, code);
        });
    // A restore is asked for once: the next write sends the user's values
    // unless the box is ticked again.
    if (started)
        CheckBoxRestore->setChecked(false);
}

void TFramePackParameter::WaitForCommand() { Command->WaitForEnd(); }

bool TFramePackParameter::CommandRunning() const { return Command->Busy(); }

void TFramePackParameter::BtnImpParameterClick()
{
    // The file's values go on top of the set last read from this pack, so
    // parameters the file does not hold keep the pack's values; without a
    // read they start from a fresh set. A cancelled dialog or a file that
    // could not be read completely leaves the page as it was, so a
    // half-loaded set is never shown and written.
    const bool haveRead = LastRead && LastRead->PackNo == Session.SelectedPack;
    // The import works on a local set, so PageSet is untouched unless the import succeeds.
    RParameter set;
    if (haveRead)
        set = *LastRead;
    else
        Session.ParameterInfo->InitParameter(Session.SelectedPack, set);
    if (!ImportParameters(this, set, Session.ParameterPath))
        return;
    ShowParameters(set);
    // Marks are set only when a read set exists to compare against.
    if (haveRead)
        MarkChanges(*LastRead);
}

void TFramePackParameter::BtnExpParameterClick()
{
    // Export takes the page's current edits and needs no port, but nothing is written to the file
    // if a value is out of range.
    CollectParameters();
    if (CheckLimits())
        ExportParameters(this, PageSet, Session.ParameterPath, Session.TextKind);
}
