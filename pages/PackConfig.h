#pragma once
// TFramePackConfig: the system configuration page (main tab SystemConfig). It reads and
// sets the controller's clock, its recording window and interval, its three
// capacities, cycle count, device code and accumulated discharge totals, and
// erases the controller's stored data and alarm records. Each button runs one
// command for the current pack (the session's SelectedAddress, SelectedPack) and reports
// the outcome in a message box; writes and deletes ask first. The command
// runs off the window thread, one at a time, with a progress line at the top
// (widgets/OnDemand.h).
//
// The main window calls ResetPage() once at its creation and, each time the
// tab becomes active, ResetPage() and then ApplyTexts(). ResetPage() puts
// every control back to its initial content and shows the write and delete
// controls only while the page is unlocked (Unlocked); a locked page offers
// the clock, capacity, device code and discharge read buttons only.
//
// Number boxes that are empty count as 0. A box whose text is not a number,
// or whose number does not fit the field the controller keeps it in, shows a
// message and nothing is sent; so does a device code with characters the
// controller cannot store. The cycle count box starts with the pack's cycle
// count from its last live record, so writing it unchanged changes nothing.

#include "model/MainTab.h"
#include "core/Decimal4.h"
#include "model/ValueRange.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class TSession;
class QCheckBox;
class TDevInfo;
class TOnDemandCommand;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TFramePackConfig : public QWidget
{
    Q_OBJECT

public:
    static constexpr EMainTab Tab = EMainTab::SystemConfig;
    static constexpr int GroupWidth = 533;
    // What the controller's fields carry (model/ValueRange.h): the interval
    // and the cycle count in 16 bits, capacities in steps of 10 mAh in 16
    // bits, the discharge totals as tenths of Ah and hundredths of kWh in a
    // signed 32-bit field.
    static RValueRange IntervalRange() { return ValueRange::UnsignedField(16); }
    static RValueRange CapacityRange() { return ValueRange::UnsignedField(16, 10); }
    static RValueRange CycleRange() { return ValueRange::UnsignedField(16); }
    static RValueRange PackQuantityRange() { return {Decimal4(), Decimal4::FromInt(99)}; }
    static RValueRange AccumulatedCapacityRange() { return ValueRange::PositiveLongTimes(10); }
    static RValueRange AccumulatedEnergyRange() { return ValueRange::PositiveLongTimes(100); }

    explicit TFramePackConfig(TSession &session, QWidget *parent = nullptr);

    // The run's session: selection, unlock state, folders, device model.
    TSession &Session;

    void ResetPage();
    void ApplyTexts();

    void BtnReadDateTimeClick();
    void BtnWriteDateTimeClick();
    void BtnWriteRecordTimeClick();
    void BtnDeleteDataClick();
    void BtnDeleteAlarmClick();
    void BtnReadCapacityClick();
    void BtnWriteCapacityClick();
    void BtnWriteCycleTimeClick();
    void BtnReadPackQuantityClick();
    void BtnWritePackQuantityClick();
    void BtnReadBarCodeClick();
    void BtnWriteBarCodeClick();
    void BtnReadDevClick();
    void BtnReadDischargeAccumulatingClick();
    void BtnWriteDischargeAccumulatingClick();

    // The quantity the pack quantity button sends for a typed number: the
    // number modulo 3, and 1 when that is 0.
    static quint8 PackQuantityToSend(quint32 typed);

    // Waits for the command under way (before the port closes or the model goes).
    void WaitForCommand();
    bool CommandRunning() const;

private:
    void BuildClockGroup();
    void BuildStorageGroup();
    void BuildCapacityGroup();
    void BuildCyclesGroup();
    void BuildPackQuantityGroup();
    void BuildManufacturerGroup();
    void BuildCodeGroup();
    void BuildDischargeGroup();
    void ConnectButtons();

    bool PortReady();
    // Runs `command` off the window thread with the progress text
    // `progressId`; `shown` takes its result code on the window thread (by
    // default the result message).
    void Send(quint16 progressId, std::function<quint8(TDevInfo &)> command, std::function<void(quint8)> shown = {});
    // Asks the write question, naming below it each value as it will be
    // sent (`sending`: one line each).
    bool Confirm(quint16 textId, const char *design, const QStringList &sending = {});
    // "caption: value" for the confirmation, with the caption of `label`.
    static QString Sending(const QLabel *label, const QString &value);
    void ShowResult(quint8 code);
    // The box as a whole number within `range` (empty = 0); otherwise a
    // message, the box focused, and no value.
    std::optional<quint32> WholeNumber(QLineEdit *box, const RValueRange &range);
    // The box as a decimal number within `range` (empty = 0); otherwise a
    // message and no value.
    std::optional<Decimal4> DecimalNumber(QLineEdit *box, const RValueRange &range, int decimals);
    void RefuseNumber(QLineEdit *box, const QString &message);

    QGroupBox *GroupDateTime, *GroupStorage, *GroupCapacity, *GroupCycles;
    QGroupBox *GroupPackQuantity, *GroupManufacturer, *GroupCode, *GroupDischarge;
    QLabel *LabelDeviceTime, *LabelStart, *LabelEnd, *LabelInterval;
    QLabel *LabelDesign, *LabelFull, *LabelRemain, *LabelCycles, *LabelQuantity, *Label18;
    QLabel *LabelDeviceName, *LabelVersion, *LabelManufacturer, *LabelCode;
    QLabel *LabelAccCapacity, *LabelAccEnergy;
    // Shown while writing is locked: the password unlocks it.
    QLabel *LabelUnlockHint;
    QLabel *LabelProgress;
    TOnDemandCommand *Command;
    QDateEdit *DateTimePicker1;
    QTimeEdit *DateTimePicker2, *DateTimePicker4, *DateTimePicker5;
    QCheckBox *CheckBox1;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
    QLineEdit *Edit10, *Edit11, *Edit12;
    QPushButton *BtnReadDateTime, *BtnWriteDateTime;
    QPushButton *BtnReadRecordTime, *BtnWriteRecordTime, *BtnDeleteData, *BtnDeleteAlarm;
    QPushButton *BtnReadCapacity, *BtnWriteCapacity, *BtnWriteCycleTime;
    QPushButton *BtnReadPackQuantity, *BtnWritePackQuantity, *BtnReadDev;
    QPushButton *BtnReadBarCode, *BtnWriteBarCode;
    QPushButton *BtnReadDischargeAccumulating, *BtnWriteDischargeAccumulating;
};
