// The system configuration page's buttons: one controller command each,
// run off the window thread, its result shown when it ends.

#include "pages/PackConfig.h"

#include "link/DevOper.h"
#include "model/DevInfo.h"
#include "model/DeviceText.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Session.h"
#include "model/DeviceTimeText.h"
#include "widgets/MessageBox.h"
#include "widgets/OnDemand.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QTimeEdit>

#include <array>
#include <memory>

namespace {

// A QTime built from out-of-range fields is invalid, not clamped, and BtnReadDateTimeClick relies
// on that to catch a bad controller clock.
QTime timeOf(const RDeviceTime &t) { return QTime(t.Hour, t.Minute, t.Second); }

} // namespace

// ---- handlers ------------------------------------------------------------------------
// Each command runs off the window thread (Send); what it reads comes back
// through the captures of its two functions.

void TFramePackConfig::Send(quint16 progressId, std::function<quint8(TDevInfo &)> command,
                            std::function<void(quint8)> shown)
{
    // The raw model pointer is captured on the window thread and used by the worker; it must
    // outlive the command, which is why WaitForCommand exists.
    TDevInfo *model = Session.DevInfo.get();
    // The first function runs the command off the window thread, and the second gets its result
    // code back on the window thread.
    Command->Run(
        TTextOper().GetText(progressId), [model, command = std::move(command)] { return command(*model); },
        [this, shown = std::move(shown)](quint8 code) {
            // Handlers that fill boxes pass their own shown function, which calls ShowResult
            // itself; the rest get the plain result message.
            if (shown)
                shown(code);
            else
                ShowResult(code);
        });
}

void TFramePackConfig::BtnReadDateTimeClick()
{
    if (!PortReady())
        return;
    // A shared buffer, so the worker lambda writes into it and the result lambda reads it after
    // the click handler has already returned.
    auto time = std::make_shared<RDeviceTime>();
    // The address is copied now, so a change of selection while the command runs does not change
    // which controller it talks to.
    const quint8 address = Session.SelectedAddress;
    Send(
        TextId::CommandReading, [address, time](TDevInfo &model) { return model.ReadDateTime(address, *time); },
        [this, time](quint8 code) {
            // Only a successful read touches the pickers; on failure they keep their values and
            // only the result message is shown.
            if (code == ResultCode::Success) {
                // A clock that holds no real date (month 13, say) leaves the
                // pickers as they were and says so, showing what the
                // controller sent.
                const QDate date(time->Year, time->Month, time->Day);
                // DeviceTimeText puts the raw values after the warning, so a reading such as month
                // 13 is still shown to the user.
                if (!date.isValid() || !timeOf(*time).isValid()) {
                    ShowWarning(this,
                                TTextOper().GetTextOr(TextId::InvalidNumber, QStringLiteral("无效数字,请重新输入!"))
                                    + QStringLiteral("--") + DeviceTimeText(*time));
                    return;
                }
                DateTimePicker1->setDate(date);
                DateTimePicker2->setTime(timeOf(*time));
            }
            ShowResult(code);
        });
}

void TFramePackConfig::BtnWriteDateTimeClick()
{
    if (!PortReady())
        return;
    // With the PC's date ticked, the pickers take the PC's time on OK.
    const QDateTime shown = CheckBox1->isChecked() ? QDateTime::currentDateTime()
                                                   : QDateTime(DateTimePicker1->date(), DateTimePicker2->time());
    if (!Confirm(TextId::AskWriteTime, "你确定要修改时间吗?",
                 {Sending(LabelDeviceTime, shown.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))}))
        return;
    // The time is read again after OK, so what is sent is the PC's time when the dialog closes,
    // not when it opened.
    if (CheckBox1->isChecked()) {
        const QDateTime now = QDateTime::currentDateTime();
        DateTimePicker1->setDate(now.date());
        DateTimePicker2->setTime(now.time());
    }
    const QDate date = DateTimePicker1->date();
    const QTime time = DateTimePicker2->time();
    RDeviceTime record;
    // The record is built from the pickers in every case; with the box ticked, they were just set
    // to the PC's time.
    record.Year = quint16(date.year());
    record.Month = quint8(date.month());
    record.Day = quint8(date.day());
    record.Hour = quint8(time.hour());
    record.Minute = quint8(time.minute());
    record.Second = quint8(time.second());
    const quint8 address = Session.SelectedAddress;
    Send(TextId::CommandWriting, [address, record](TDevInfo &model) { return model.WriteDateTime(address, record); });
}

void TFramePackConfig::BtnWriteRecordTimeClick()
{
    if (!PortReady())
        return;
    const std::optional<quint32> interval = WholeNumber(Edit1, IntervalRange());
    const QTime start = DateTimePicker4->time();
    const QTime end = DateTimePicker5->time();
    // A bad interval stops here, before the question, and Confirm is reached only when the number
    // is valid.
    if (!interval
        || !Confirm(TextId::AskWriteRecordTime, "你确定要修改记录时间吗?",
                    {Sending(LabelStart, start.toString(QStringLiteral("HH:mm"))),
                     Sending(LabelEnd, end.toString(QStringLiteral("HH:mm"))),
                     Sending(LabelInterval, QStringLiteral("%1 (Sec)").arg(*interval))}))
        return;
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    // IntervalRange is a 16-bit field, so this cast keeps the whole value.
    const quint16 seconds = quint16(*interval);
    Send(TextId::CommandWriting, [=](TDevInfo &model) {
        return model.WriteRecordTime(address, pack, quint8(start.hour()), quint8(start.minute()), quint8(end.hour()),
                                     quint8(end.minute()), seconds);
    });
}

void TFramePackConfig::BtnDeleteDataClick()
{
    // Confirm runs only when the port is ready, so a busy or closed port never asks the question.
    if (!PortReady() || !Confirm(TextId::AskDeleteData, "你确定要删除数据吗?"))
        return;
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    Send(TextId::CommandDeleting, [address, pack](TDevInfo &model) { return model.DeleteWorkData(address, pack); });
}

void TFramePackConfig::BtnDeleteAlarmClick()
{
    if (!PortReady() || !Confirm(TextId::AskDeleteAlarms, "你确定要删除报警数据吗?"))
        return;
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    Send(TextId::CommandDeleting, [address, pack](TDevInfo &model) { return model.DeleteAlarmData(address, pack); });
}

void TFramePackConfig::BtnReadCapacityClick()
{
    if (!PortReady())
        return;
    auto values = std::make_shared<std::array<qint32, 3>>();
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    Send(
        TextId::CommandReading,
        [address, pack, values](TDevInfo &model) {
            return model.ReadCapacity(address, pack, (*values)[0], (*values)[1], (*values)[2]);
        },
        [this, values](quint8 code) {
            const bool ok = code == ResultCode::Success;
            const std::array<QLineEdit *, 3> boxes{Edit2, Edit3, Edit4};
            for (std::size_t i = 0; i < boxes.size(); ++i)
                boxes[i]->setText(ok ? QString::number((*values)[i]) : QString());
            ShowResult(code);
        });
}

void TFramePackConfig::BtnWriteCapacityClick()
{
    if (!PortReady())
        return;
    std::optional<quint32> design, full, remain;
    // Checking stops at the first bad box; the boxes after it are not checked and no message is
    // shown for them.
    if (!(design = WholeNumber(Edit2, CapacityRange())) || !(full = WholeNumber(Edit3, CapacityRange()))
        || !(remain = WholeNumber(Edit4, CapacityRange())))
        return;
    // The controller keeps steps of 10 mAh: the confirmation names what it will hold.
    const auto held = [](quint32 mAh) { return QStringLiteral("%1 (mAh)").arg(mAh / 10 * 10); };
    if (!Confirm(TextId::AskWriteCapacity, "你确定要修改容量吗?",
                 {Sending(LabelDesign, held(*design)), Sending(LabelFull, held(*full)),
                  Sending(LabelRemain, held(*remain))}))
        return;
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    // The typed values are sent unrounded; the question above shows the rounded-down value the
    // controller will keep.
    Send(TextId::CommandWriting, [address, pack, d = *design, f = *full, r = *remain](TDevInfo &model) {
        return model.WriteCapacity(address, pack, d, f, r);
    });
}

void TFramePackConfig::BtnWriteCycleTimeClick()
{
    if (!PortReady())
        return;
    const std::optional<quint32> cycles = WholeNumber(Edit5, CycleRange());
    if (!cycles
        || !Confirm(TextId::AskWriteCycleCount, "你确定要修改循环次数吗?",
                    {Sending(LabelCycles, QString::number(*cycles))}))
        return;
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    // CycleRange is 16 bits, so the cast to quint16 keeps every value that WholeNumber accepts.
    Send(TextId::CommandWriting, [address, pack, count = quint16(*cycles)](TDevInfo &model) {
        return model.WriteCycleCount(address, pack, count);
    });
}

void TFramePackConfig::BtnReadPackQuantityClick()
{
    if (!PortReady())
        return;
    auto quantity = std::make_shared<quint8>(0);
    const quint8 address = Session.SelectedAddress;
    Send(
        TextId::CommandReading,
        [address, quantity](TDevInfo &model) { return model.ReadPackQuantity(address, *quantity); },
        [this, quantity](quint8 code) {
            // The box is cleared when the read fails, as with the other reads.
            Edit6->setText(code == ResultCode::Success ? QString::number(*quantity) : QString());
            ShowResult(code);
        });
}

void TFramePackConfig::BtnWritePackQuantityClick()
{
    if (!PortReady())
        return;
    // The typed number, 0 to 99, is reduced by PackQuantityToSend, and the question names the
    // reduced value, not the typed one.
    const std::optional<quint32> typed = WholeNumber(Edit6, PackQuantityRange());
    if (!typed
        || !Confirm(TextId::AskWritePackQuantity, "你确定要修改Pack数量吗?",
                    {Sending(LabelQuantity, QString::number(PackQuantityToSend(*typed)))}))
        return;
    const quint8 address = Session.SelectedAddress;
    // The value is worked out again from the same typed number, so what is sent matches what was
    // confirmed.
    Send(TextId::CommandWriting, [address, quantity = PackQuantityToSend(*typed)](TDevInfo &model) {
        return model.WritePackQuantity(address, quantity);
    });
}

void TFramePackConfig::BtnReadBarCodeClick()
{
    if (!PortReady())
        return;
    auto code = std::make_shared<QString>();
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    Send(
        TextId::CommandReading,
        [address, pack, code](TDevInfo &model) { return model.ReadBarCode(address, pack, *code); },
        [this, code](quint8 result) {
            // Padding around the stored code is trimmed before it is shown.
            Edit10->setText(result == ResultCode::Success ? code->trimmed() : QString());
            ShowResult(result);
        });
}

void TFramePackConfig::BtnWriteBarCodeClick()
{
    if (!PortReady())
        return;
    const QString code = Edit10->text().trimmed();
    // An empty code gets its own warning and is never sent, unlike empty number boxes, which count
    // as 0.
    if (code.isEmpty()) {
        ShowWarning(this, TTextOper().GetTextOr(TextId::EnterDeviceCode, QStringLiteral("请输入设备编码！")));
        return;
    }
    // DeviceText::Refused returns the characters it will not accept; the message names them, and
    // the box is focused so they can be corrected.
    if (const QString refused = DeviceText::Refused(code); !refused.isEmpty()) {
        RefuseNumber(Edit10, DeviceText::RefusedMessage(refused));
        return;
    }
    if (!Confirm(TextId::AskWriteDeviceCode, "你确定要修改设备编码吗?", {Sending(LabelCode, code.left(30))}))
        return;
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    Send(TextId::CommandWriting,
         [address, pack, code](TDevInfo &model) { return model.WriteBarCode(address, pack, code); });
}

void TFramePackConfig::BtnReadDevClick()
{
    if (!PortReady())
        return;
    // Local struct holding the three outputs of ReadDevInfo, shared between the worker and the
    // result lambda.
    struct RDevice
    {
        QString Name, Manufacturer;
        quint16 Version = 0;
    };
    auto device = std::make_shared<RDevice>();
    const quint8 address = Session.SelectedAddress;
    Send(
        TextId::CommandReading,
        [address, device](TDevInfo &model) {
            return model.ReadDevInfo(address, device->Name, device->Version, device->Manufacturer);
        },
        [this, device](quint8 code) {
            const bool ok = code == ResultCode::Success;
            Edit7->setText(ok ? device->Name : QString());
            // The version comes as a 16-bit number and is shown as plain decimal.
            Edit8->setText(ok ? QString::number(device->Version) : QString());
            Edit9->setText(ok ? device->Manufacturer : QString());
            ShowResult(code);
        });
}

void TFramePackConfig::BtnReadDischargeAccumulatingClick()
{
    if (!PortReady())
        return;
    auto totals = std::make_shared<std::array<Decimal4, 2>>();
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    Send(
        TextId::CommandReading,
        [address, pack, totals](TDevInfo &model) {
            return model.ReadDischargeAccumulating(address, pack, (*totals)[0], (*totals)[1]);
        },
        [this, totals](quint8 code) {
            const bool ok = code == ResultCode::Success;
            // One and two decimal places, to match the Ah and kWh steps and the widths of the two
            // boxes.
            Edit11->setText(ok ? (*totals)[0].Format(1) : QString());
            Edit12->setText(ok ? (*totals)[1].Format(2) : QString());
            ShowResult(code);
        });
}

void TFramePackConfig::BtnWriteDischargeAccumulatingClick()
{
    if (!PortReady())
        return;
    std::optional<Decimal4> capacity, energy;
    // The energy box is checked only if the capacity box passed.
    if (!(capacity = DecimalNumber(Edit11, AccumulatedCapacityRange(), 1))
        || !(energy = DecimalNumber(Edit12, AccumulatedEnergyRange(), 2)))
        return;
    // Sent as 0.1 Ah and 0.01 kWh steps, truncated: named as the controller will hold them.
    const auto held = [](Decimal4 v, qint64 factor, int decimals) {
        // Scaled by factor, then turned back into a Decimal4; for example, 12.37 Ah with factor 10
        // gives 123 tenths, shown as 12.3.
        return Decimal4::FromScaled(v.ToScaled(factor, 1), 1, factor).Format(decimals);
    };
    if (!Confirm(TextId::AskWriteAccumulated, "你确定要修改累积数据吗?",
                 {Sending(LabelAccCapacity, held(*capacity, 10, 1) + QStringLiteral(" (Ah)")),
                  Sending(LabelAccEnergy, held(*energy, 100, 2) + QStringLiteral(" (kWh)"))}))
        return;
    const quint8 address = Session.SelectedAddress;
    const quint8 pack = Session.SelectedPack;
    // The values are sent as typed; the truncation shown in the question is left to the command.
    Send(TextId::CommandWriting, [address, pack, c = *capacity, e = *energy](TDevInfo &model) {
        return model.WriteDischargeAccumulating(address, pack, c, e);
    });
}
