/*
 * Builds the configuration page's widgets and holds the steps its button handlers share. The
 * constructor builds eight groups, stacks them under the unlock hint with the progress line beside
 * them, connects each button to its handler and hands the command buttons to a single
 * TOnDemandCommand. ResetPage fills every control with its initial content and sets which controls
 * are visible from the session's unlock state, and ApplyTexts then puts in the captions for the
 * current language. The handlers use PortReady, Confirm, WholeNumber and DecimalNumber to refuse a
 * busy port or bad input before any command is sent.
 */
#include "pages/PackConfig.h"

#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/RealTimeColumns.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
#include "widgets/KeyFilter.h"
#include "widgets/MessageBox.h"
#include "widgets/OnDemand.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

template <typename W>
W *named(W *widget, const char *name)
{
    // The object name set here is what ApplyTexts later relies on to find a label that has no
    // member of its own.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLineEdit *numberBox(const char *name, int maxLength, const QString &extraKeys, QWidget *parent)
{
    auto *box = named(new QLineEdit(parent), name);
    // A length of 0 or less leaves the box at the QLineEdit default length; the manufacturer boxes
    // pass 0 because they are read-only and only show what was read.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    // Every number box gets the key filter; extraKeys adds keys on top of it, and the discharge
    // boxes pass "." so a decimal point can be typed.
    TKeyFilter::Install(box, extraKeys);
    return box;
}

QTimeEdit *timePicker(const char *name, const QString &format, QWidget *parent)
{
    auto *picker = named(new QTimeEdit(parent), name);
    picker->setDisplayFormat(format);
    return picker;
}

// One row of a group: caption, box, and an optional fixed label after the box.
struct RFormRow
{
    QLabel *Caption;
    QWidget *Field;
    // Null means the row has nothing in column 2; layOutGroup checks it before adding.
    QWidget *After = nullptr;
};

// Lays out a group: the rows on the left, the buttons stacked on the right.
void layOutGroup(QGroupBox *group, std::initializer_list<RFormRow> rows, std::initializer_list<QPushButton *> buttons)
{
    // Every group gets the same fixed width, so the stacked groups line up with each other on the
    // page.
    group->setFixedWidth(TFramePackConfig::GroupWidth);
    auto *grid = new QGridLayout(group);
    int row = 0;
    for (const RFormRow &r : rows) {
        // A null caption leaves column 0 empty, so the clock group's checkbox sits under the
        // pickers and not under the caption.
        if (r.Caption)
            grid->addWidget(r.Caption, row, 0, Qt::AlignRight);
        grid->addWidget(r.Field, row, 1);
        if (r.After)
            grid->addWidget(r.After, row, 2);
        ++row;
    }
    // Column 3 takes all the spare width, which pushes the button column (column 4) to the right
    // edge of the group.
    grid->setColumnStretch(3, 1);
    auto *column = new QVBoxLayout;
    for (QPushButton *button : buttons) {
        button->setFixedWidth(100);
        column->addWidget(button);
    }
    column->addStretch(1);
    // The buttons span every form row; for example, the storage group has 3 rows, so its four
    // buttons cover rows 0 to 2. max keeps the span at 1 even if a group has no rows.
    grid->addLayout(column, 0, 4, std::max(row, 1), 1);
}

} // namespace

TFramePackConfig::TFramePackConfig(TSession &session, QWidget *parent) : QWidget(parent), Session(session)
{
    setObjectName(QStringLiteral("FramePackConfig1"));
    // The groups have to exist before the loop below, because it reads the group pointers that
    // these calls assign.
    BuildClockGroup();
    BuildStorageGroup();
    BuildCapacityGroup();
    BuildCyclesGroup();
    BuildPackQuantityGroup();
    BuildManufacturerGroup();
    BuildCodeGroup();
    BuildDischargeGroup();

    auto *layout = new QVBoxLayout;
    // LabelUnlockHint goes at the top of the column, above every group; ResetPage shows it only
    // while the page is locked.
    LabelUnlockHint = new QLabel(this);
    LabelUnlockHint->setObjectName(QStringLiteral("LabelUnlockHint"));
    layout->addWidget(LabelUnlockHint);
    for (QGroupBox *group : {GroupDateTime, GroupStorage, GroupCapacity, GroupCycles, GroupPackQuantity,
                             GroupManufacturer, GroupCode, GroupDischarge})
        layout->addWidget(group);
    layout->addStretch(1);
    // The progress line stands beside the groups, at the top, so it takes
    // no height from them.
    LabelProgress = new QLabel(this);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    auto *page = new QHBoxLayout(this);
    page->addLayout(layout);
    page->addWidget(LabelProgress, 1, Qt::AlignTop);
    // Buttons are connected only after all the Build calls, because the handler lambda
    // dereferences each button pointer.
    ConnectButtons();
    // The command runner shows its progress in LabelProgress, so that label must exist before this
    // line.
    Command = new TOnDemandCommand(LabelProgress, this);
    // These are the buttons the runner controls while a command is under way. It includes
    // BtnReadRecordTime, which is never connected.
    Command->SetControls({BtnReadDateTime, BtnWriteDateTime, BtnReadRecordTime, BtnWriteRecordTime, BtnDeleteData,
                          BtnDeleteAlarm, BtnReadCapacity, BtnWriteCapacity, BtnWriteCycleTime, BtnReadPackQuantity,
                          BtnWritePackQuantity, BtnReadDev, BtnReadBarCode, BtnWriteBarCode,
                          BtnReadDischargeAccumulating, BtnWriteDischargeAccumulating});
}

// ---- building ----------------------------------------------------------------

void TFramePackConfig::BuildClockGroup()
{
    GroupDateTime = named(new QGroupBox(QStringLiteral("日期时间"), this), "GroupDateTime");
    LabelDeviceTime = new QLabel(QStringLiteral("设备时间"), GroupDateTime);
    DateTimePicker1 = named(new QDateEdit(GroupDateTime), "DateTimePicker1");
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // With the popup turned on, the date can be picked from a calendar as well as typed.
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setMinimumWidth(120);
    DateTimePicker2 = timePicker("DateTimePicker2", QStringLiteral("HH:mm:ss"), GroupDateTime);
    CheckBox1 = named(new QCheckBox(QStringLiteral("使用系统日期"), GroupDateTime), "CheckBox1");
    BtnReadDateTime = named(new QPushButton(GroupDateTime), "BtnReadDateTime");
    BtnWriteDateTime = named(new QPushButton(GroupDateTime), "BtnWriteDateTime");
    // The time picker is the "After" widget of the caption row, so the date and time sit side by
    // side in columns 1 and 2.
    layOutGroup(GroupDateTime, {{LabelDeviceTime, DateTimePicker1, DateTimePicker2}, {nullptr, CheckBox1}},
                {BtnReadDateTime, BtnWriteDateTime});
}

void TFramePackConfig::BuildStorageGroup()
{
    GroupStorage = named(new QGroupBox(QStringLiteral("存储"), this), "GroupStorage");
    LabelStart = new QLabel(QStringLiteral("起始时间"), GroupStorage);
    DateTimePicker4 = timePicker("DateTimePicker4", QStringLiteral("HH:mm"), GroupStorage);
    LabelEnd = new QLabel(QStringLiteral("结束时间"), GroupStorage);
    DateTimePicker5 = timePicker("DateTimePicker5", QStringLiteral("HH:mm"), GroupStorage);
    LabelInterval = new QLabel(QStringLiteral("时间间隔"), GroupStorage);
    // IntervalRange().Chars() caps the box at the number of digits in the range's maximum, so a
    // value much too long cannot be typed at all.
    Edit1 = numberBox("Edit1", IntervalRange().Chars(), {}, GroupStorage);
    BtnReadRecordTime = named(new QPushButton(GroupStorage), "BtnReadRecordTime");
    BtnWriteRecordTime = named(new QPushButton(GroupStorage), "BtnWriteRecordTime");
    BtnDeleteData = named(new QPushButton(GroupStorage), "BtnDeleteData");
    BtnDeleteAlarm = named(new QPushButton(GroupStorage), "BtnDeleteAlarm");
    layOutGroup(GroupStorage,
                {{LabelStart, DateTimePicker4},
                 {LabelEnd, DateTimePicker5},
                 {LabelInterval, Edit1, named(new QLabel(QStringLiteral("(秒)"), GroupStorage), "LabelSeconds")}},
                {BtnReadRecordTime, BtnWriteRecordTime, BtnDeleteData, BtnDeleteAlarm});
}

void TFramePackConfig::BuildCapacityGroup()
{
    GroupCapacity = named(new QGroupBox(QStringLiteral("容量(mAh)"), this), "GroupCapacity");
    LabelDesign = new QLabel(QStringLiteral("设计容量"), GroupCapacity);
    LabelFull = new QLabel(QStringLiteral("满充容量"), GroupCapacity);
    LabelRemain = new QLabel(QStringLiteral("剩余容量"), GroupCapacity);
    Edit2 = numberBox("Edit2", CapacityRange().Chars(), {}, GroupCapacity);
    Edit3 = numberBox("Edit3", CapacityRange().Chars(), {}, GroupCapacity);
    Edit4 = numberBox("Edit4", CapacityRange().Chars(), {}, GroupCapacity);
    BtnReadCapacity = named(new QPushButton(GroupCapacity), "BtnReadCapacity");
    BtnWriteCapacity = named(new QPushButton(GroupCapacity), "BtnWriteCapacity");
    // A new label is made for each row, because one widget cannot sit in three cells of the grid.
    const auto mAh = [this] { return new QLabel(QStringLiteral("(mAh)"), GroupCapacity); };
    layOutGroup(GroupCapacity, {{LabelDesign, Edit2, mAh()}, {LabelFull, Edit3, mAh()}, {LabelRemain, Edit4, mAh()}},
                {BtnReadCapacity, BtnWriteCapacity});
}

void TFramePackConfig::BuildCyclesGroup()
{
    GroupCycles = named(new QGroupBox(QStringLiteral("充放循环"), this), "GroupCycles");
    LabelCycles = new QLabel(QStringLiteral("循环次数"), GroupCycles);
    // The box holds every count the command carries: 65535 needs five characters.
    Edit5 = numberBox("Edit5", CycleRange().Chars(), {}, GroupCycles);
    BtnWriteCycleTime = named(new QPushButton(GroupCycles), "BtnWriteCycleTime");
    layOutGroup(GroupCycles, {{LabelCycles, Edit5}}, {BtnWriteCycleTime});
}

void TFramePackConfig::BuildPackQuantityGroup()
{
    GroupPackQuantity = named(new QGroupBox(QStringLiteral("Pack数量"), this), "GroupPackQuantity");
    LabelQuantity = new QLabel(QStringLiteral("Pack数量"), GroupPackQuantity);
    Edit6 = numberBox("Edit6", PackQuantityRange().Chars(), {}, GroupPackQuantity);
    // Label18 shows, after the box, the range that ResetPage writes into it.
    Label18 = named(new QLabel(GroupPackQuantity), "Label18");
    BtnReadPackQuantity = named(new QPushButton(GroupPackQuantity), "BtnReadPackQuantity");
    BtnWritePackQuantity = named(new QPushButton(GroupPackQuantity), "BtnWritePackQuantity");
    layOutGroup(GroupPackQuantity, {{LabelQuantity, Edit6, Label18}}, {BtnReadPackQuantity, BtnWritePackQuantity});
}

void TFramePackConfig::BuildManufacturerGroup()
{
    GroupManufacturer = named(new QGroupBox(QStringLiteral("厂商信息"), this), "GroupManufacturer");
    LabelDeviceName = new QLabel(QStringLiteral("设备名称"), GroupManufacturer);
    LabelVersion = new QLabel(QStringLiteral("软件版本"), GroupManufacturer);
    LabelManufacturer = new QLabel(QStringLiteral("厂商名称"), GroupManufacturer);
    Edit7 = numberBox("Edit7", 0, {}, GroupManufacturer);
    Edit8 = numberBox("Edit8", 0, {}, GroupManufacturer);
    Edit9 = numberBox("Edit9", 0, {}, GroupManufacturer);
    // Read-only, so these boxes can only show what BtnReadDevClick fills in.
    for (QLineEdit *box : {Edit7, Edit8, Edit9})
        box->setReadOnly(true);
    BtnReadDev = named(new QPushButton(GroupManufacturer), "BtnReadDev");
    layOutGroup(GroupManufacturer, {{LabelDeviceName, Edit7}, {LabelVersion, Edit8}, {LabelManufacturer, Edit9}},
                {BtnReadDev});
}

void TFramePackConfig::BuildCodeGroup()
{
    GroupCode = named(new QGroupBox(QStringLiteral("编码信息"), this), "GroupCode");
    LabelCode = new QLabel(QStringLiteral("设备编码"), GroupCode);
    Edit10 = named(new QLineEdit(GroupCode), "Edit10");
    // Thirty characters, which matches the left(30) that the write confirmation shows.
    Edit10->setMaxLength(30);
    Edit10->setMinimumWidth(260);
    BtnReadBarCode = named(new QPushButton(GroupCode), "BtnReadBarCode");
    BtnWriteBarCode = named(new QPushButton(GroupCode), "BtnWriteBarCode");
    layOutGroup(GroupCode, {{LabelCode, Edit10}}, {BtnReadBarCode, BtnWriteBarCode});
}

void TFramePackConfig::BuildDischargeGroup()
{
    GroupDischarge = named(new QGroupBox(QStringLiteral("放电"), this), "GroupDischarge");
    LabelAccCapacity = new QLabel(QStringLiteral("容量累积"), GroupDischarge);
    LabelAccEnergy = new QLabel(QStringLiteral("放电量累积"), GroupDischarge);
    // Chars(1) and Chars(2) allow room for one and two decimal places, to match the tenths-of-Ah
    // and hundredths-of-kWh steps.
    Edit11 = numberBox("Edit11", AccumulatedCapacityRange().Chars(1), QStringLiteral("."), GroupDischarge);
    Edit12 = numberBox("Edit12", AccumulatedEnergyRange().Chars(2), QStringLiteral("."), GroupDischarge);
    BtnReadDischargeAccumulating = named(new QPushButton(GroupDischarge), "BtnReadDischargeAccumulating");
    BtnWriteDischargeAccumulating = named(new QPushButton(GroupDischarge), "BtnWriteDischargeAccumulating");
    layOutGroup(GroupDischarge,
                {{LabelAccCapacity, Edit11, new QLabel(QStringLiteral("(Ah)"), GroupDischarge)},
                 {LabelAccEnergy, Edit12, new QLabel(QStringLiteral("(kWh)"), GroupDischarge)}},
                {BtnReadDischargeAccumulating, BtnWriteDischargeAccumulating});
}

void TFramePackConfig::ConnectButtons()
{
    using F = TFramePackConfig;
    // Connects through member-function pointers, so each click calls its handler directly on this
    // page.
    const auto on = [this](QPushButton *button, void (F::*handler)()) {
        connect(button, &QPushButton::clicked, this, handler);
    };
    on(BtnReadDateTime, &F::BtnReadDateTimeClick);
    on(BtnWriteDateTime, &F::BtnWriteDateTimeClick);
    on(BtnWriteRecordTime, &F::BtnWriteRecordTimeClick);
    on(BtnDeleteData, &F::BtnDeleteDataClick);
    on(BtnDeleteAlarm, &F::BtnDeleteAlarmClick);
    on(BtnReadCapacity, &F::BtnReadCapacityClick);
    on(BtnWriteCapacity, &F::BtnWriteCapacityClick);
    on(BtnWriteCycleTime, &F::BtnWriteCycleTimeClick);
    on(BtnReadPackQuantity, &F::BtnReadPackQuantityClick);
    on(BtnWritePackQuantity, &F::BtnWritePackQuantityClick);
    on(BtnReadBarCode, &F::BtnReadBarCodeClick);
    on(BtnWriteBarCode, &F::BtnWriteBarCodeClick);
    on(BtnReadDev, &F::BtnReadDevClick);
    on(BtnReadDischargeAccumulating, &F::BtnReadDischargeAccumulatingClick);
    on(BtnWriteDischargeAccumulating, &F::BtnWriteDischargeAccumulatingClick);
    // BtnReadRecordTime stays hidden and unconnected: the controller offers no
    // command that reads the recording window back.
}

// ---- page operations -------------------------------------------------------------

void TFramePackConfig::ResetPage()
{
    // A single "now" is read so the date and time pickers both start from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    DateTimePicker1->setDate(now.date());
    DateTimePicker2->setTime(now.time());
    DateTimePicker4->setTime(QTime(0, 0, 0));
    // The default recording window covers the whole day, 00:00 to 23:59, with a 60-second
    // interval.
    DateTimePicker5->setTime(QTime(23, 59, 59));
    Edit1->setText(QStringLiteral("60"));
    // Edit5 and the discharge boxes are left out here because each gets its own starting text
    // below.
    for (QLineEdit *box : {Edit2, Edit3, Edit4, Edit6, Edit7, Edit8, Edit9, Edit10})
        box->clear();
    // The pack's cycle count when a live record of it is known, so a write
    // of the box as it stands never resets the count.
    const RPackAnalog live = Session.DevInfo ? Session.DevInfo->GetAnalog(Session.SelectedPack) : RPackAnalog{};
    Edit5->setText(RealTimeColumns::IsLogged(live) ? QString::number(live.CycleCount) : QStringLiteral("0"));
    // The controller's own pack quantity, 1 or 2 (see PackQuantityToSend).
    Label18->setText(QStringLiteral("1-2"));
    Edit11->setText(QStringLiteral("0.0"));
    Edit12->setText(QStringLiteral("0.00"));

    // The pack quantity and manufacturer groups are always hidden, locked or unlocked, and so is
    // the record-time read button.
    GroupPackQuantity->setVisible(false);
    GroupManufacturer->setVisible(false);
    BtnReadRecordTime->setVisible(false);
    const bool unlocked = Session.Unlocked;
    // Locked, only the clock, capacity, code and discharge groups stay, each showing its read
    // button alone.
    GroupStorage->setVisible(unlocked);
    GroupCycles->setVisible(unlocked);
    for (QPushButton *button :
         {BtnWriteDateTime, BtnWriteRecordTime, BtnDeleteData, BtnDeleteAlarm, BtnWriteCapacity, BtnWriteCycleTime,
          BtnWritePackQuantity, BtnWriteBarCode, BtnWriteDischargeAccumulating})
        button->setVisible(unlocked);
    LabelUnlockHint->setVisible(!unlocked);
}

void TFramePackConfig::ApplyTexts()
{
    // A new TTextOper is made for each lookup, so the text comes from whatever language is current
    // at the time of the call.
    const auto text = [](quint16 id) { return TTextOper().GetText(id); };
    GroupDateTime->setTitle(text(TextId::GroupDateTime));
    GroupStorage->setTitle(text(TextId::GroupStorage));
    GroupCapacity->setTitle(text(TextId::GroupCapacity));
    GroupCycles->setTitle(text(TextId::ChargeCycles));
    GroupPackQuantity->setTitle(text(TextId::GroupPackQuantity));
    GroupManufacturer->setTitle(text(TextId::GroupManufacturer));
    GroupCode->setTitle(text(TextId::GroupCode));
    GroupDischarge->setTitle(text(TextId::GroupDischarge));

    LabelUnlockHint->setText(text(TextId::UnlockHint));
    LabelDeviceTime->setText(text(TextId::LabelDeviceTime));
    CheckBox1->setText(text(TextId::UseSystemDate));
    LabelStart->setText(text(TextId::LabelStartTime));
    LabelEnd->setText(text(TextId::LabelEndTime));
    LabelInterval->setText(text(TextId::LabelInterval));
    // If the label cannot be found by name, the caption is skipped and not treated as a failure.
    if (auto *seconds = GroupStorage->findChild<QLabel *>(QStringLiteral("LabelSeconds")))
        seconds->setText(text(TextId::SecondsUnit));
    LabelDesign->setText(text(TextId::DesignCapacity));
    LabelFull->setText(text(TextId::FullCapacity));
    LabelRemain->setText(text(TextId::RemainCapacity));
    LabelCycles->setText(text(TextId::CycleCount));
    LabelQuantity->setText(text(TextId::GroupPackQuantity));
    LabelDeviceName->setText(text(TextId::LabelDeviceName));
    LabelVersion->setText(text(TextId::SoftwareVersion));
    LabelManufacturer->setText(text(TextId::LabelManufacturerName));
    LabelCode->setText(text(TextId::DeviceCode));
    LabelAccCapacity->setText(text(TextId::LabelAccumulatedCapacity));
    LabelAccEnergy->setText(text(TextId::LabelAccumulatedDischarge));

    // Every read button shares the one "read" caption and every write button shares the one
    // "write" caption, the hidden ones included.
    for (QPushButton *button : {BtnReadDateTime, BtnReadRecordTime, BtnReadCapacity, BtnReadPackQuantity,
                                BtnReadBarCode, BtnReadDev, BtnReadDischargeAccumulating})
        button->setText(text(TextId::ButtonRead));
    for (QPushButton *button : {BtnWriteDateTime, BtnWriteRecordTime, BtnWriteCapacity, BtnWriteCycleTime,
                                BtnWritePackQuantity, BtnWriteBarCode, BtnWriteDischargeAccumulating})
        button->setText(text(TextId::ButtonWrite));
    BtnDeleteData->setText(text(TextId::ButtonDeleteData));
    BtnDeleteAlarm->setText(text(TextId::ButtonDeleteAlarms));
}

quint8 TFramePackConfig::PackQuantityToSend(quint32 typed)
{
    // For example, typed 5 gives 2, typed 4 gives 1, and typed 3 or 0 gives 0, which becomes 1;
    // the result is always 1 or 2.
    const quint32 quantity = typed % 3;
    return quint8(quantity == 0 ? 1 : quantity);
}

// ---- shared steps of the handlers ---------------------------------------------------

// A second command is refused while one runs (its buttons are disabled too).
bool TFramePackConfig::PortReady() { return !Command->Busy() && OnDemand::PortReady(Session, this); }

// Blocks until the running command has ended, so the caller can close the port or drop the model
// only after the worker stops using it.
void TFramePackConfig::WaitForCommand() { Command->WaitForEnd(); }

bool TFramePackConfig::CommandRunning() const { return Command->Busy(); }

bool TFramePackConfig::Confirm(quint16 textId, const char *design, const QStringList &sending)
{
    // The Chinese text in design is the caller's literal question; it is passed on with the text
    // id to OnDemand::Confirm.
    return OnDemand::Confirm(this, textId, QString::fromUtf8(design), sending);
}

QString TFramePackConfig::Sending(const QLabel *label, const QString &value)
{
    // For example, a caption of "Start" and a value of "08:30" give "Start: 08:30".
    return QStringLiteral("%1: %2").arg(label->text(), value);
}

void TFramePackConfig::ShowResult(quint8 code) { OnDemand::ShowResult(this, code); }

void TFramePackConfig::RefuseNumber(QLineEdit *box, const QString &message)
{
    ShowWarning(this, message);
    // The box is focused and its whole text selected, so the next keystroke replaces the rejected
    // value.
    box->setFocus();
    box->selectAll();
}

std::optional<quint32> TFramePackConfig::WholeNumber(QLineEdit *box, const RValueRange &range)
{
    const QString text = box->text().trimmed();
    // An empty box counts as 0 and is never refused, so clearing a box and writing it sends zero.
    if (text.isEmpty())
        return 0u;
    bool ok = false;
    // Base 10, so hex notation or any text that is not digits fails to parse and goes to the
    // invalid-number message.
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok) {
        RefuseNumber(box, TTextOper().GetTextOr(TextId::InvalidNumber, QStringLiteral("无效数字,请重新输入!")));
        return std::nullopt;
    }
    // The first test short-circuits values above the maximum, so the qint64 cast in the Contains
    // test only ever sees values no larger than the range's maximum.
    if (value > quint64(range.Maximum.Trunc()) || !range.Contains(Decimal4::FromInt(qint64(value)))) {
        RefuseNumber(box, ValueRange::BoxMessage(range));
        return std::nullopt;
    }
    // The range check above keeps the value within the field's maximum, so callers can cast it to
    // 16 bits without losing anything.
    return quint32(value);
}

std::optional<Decimal4> TFramePackConfig::DecimalNumber(QLineEdit *box, const RValueRange &range, int decimals)
{
    const QString text = box->text().trimmed();
    // As in WholeNumber, an empty box gives zero; a default Decimal4 is the zero value here.
    if (text.isEmpty())
        return Decimal4();
    const std::optional<Decimal4> value = Decimal4::Parse(text);
    if (!value) {
        RefuseNumber(box, TTextOper().GetTextOr(TextId::InvalidNumber, QStringLiteral("无效数字,请重新输入!")));
        return std::nullopt;
    }
    if (!range.Contains(*value)) {
        // decimals is used only to format the message, not to round the value that is returned.
        RefuseNumber(box, ValueRange::BoxMessage(range, decimals));
        return std::nullopt;
    }
    return value;
}
