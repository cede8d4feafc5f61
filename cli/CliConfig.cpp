/*
 * Each subcommand takes the session's options and device, then either sends a write and ends
 * through finishWrite or sends a read and hands its values to printRead as label/value pairs plus
 * a JSON object. A nonzero controller code from either path goes through fail, which under --json
 * first prints an object with ok false, the code and its error text. Labels are looked up by text
 * id, so they follow the language main sets before any command runs.
 */
#include "cli/CliConfig.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/DeviceTimeText.h"

namespace CliConfig {

namespace {

// A temporary text table per call, giving the label's text in the current language.
QString text(quint16 id) { return TTextOper().GetText(id); }

// A read's outcome: its fields as text lines or as one JSON object.
int printRead(const TCliOutput &out, const QList<std::pair<quint16, QString>> &lines, const QJsonObject &json)
{
    // JSON mode prints only the object and ignores the lines, so callers pass both forms. Both
    // modes return 0, because read errors never reach this point.
    if (out.Json()) {
        out.Object(json);
        return 0;
    }
    // Text mode prints one labelled field per pair, in the order the caller lists them.
    for (const auto &[id, value] : lines)
        out.Field(text(id), value);
    return 0;
}

// A failed command: its error text on standard error and, under --json,
// an object with the code on standard output, so a script always gets one.
int fail(const TCliOutput &out, quint8 code)
{
    if (out.Json())
        out.Object({{"ok", false}, {"result", code}, {"error", TTextOper().GetErrorText(code)}});
    return out.Fail(code);
}

// Zero means the controller accepted the write and out.Done() ends the command. Any other code is
// reported through fail.
int finishWrite(const TCliOutput &out, quint8 code) { return code == 0 ? out.Done() : fail(out, code); }

} // namespace

int Clock(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    // Set writes TDevInfo::CurrentDeviceTime() when o.Now is given, else o.Time from the command
    // line. Any other action reads the clock.
    if (o.Action == TCliAction::Set)
        return finishWrite(out, dev.WriteDateTime(o.Address, o.Now ? TDevInfo::CurrentDeviceTime() : o.Time));
    RDeviceTime time;
    if (const quint8 code = dev.ReadDateTime(o.Address, time); code != 0)
        return fail(out, code);
    // One formatted string feeds both the text field and the JSON "time" key, so both outputs show
    // the same text.
    const QString t = DeviceTimeText(time);
    return printRead(out, {{TextId::LabelDeviceTime, t}}, {{"time", t}});
}

int Info(TCliSession &session, const TCliOutput &out)
{
    QString name, manufacturer;
    quint16 version = 0;
    // A nonzero code ends the command before anything is printed, leaving the three out-values
    // unused.
    if (const quint8 code = session.Dev().ReadDevInfo(session.Options().Address, name, version, manufacturer);
        code != 0)
        return fail(out, code);
    // JSON keeps the version as a number, while the text line shows it as a decimal string.
    return printRead(out,
                     {{TextId::LabelDeviceName, name},
                      {TextId::SoftwareVersion, QString::number(version)},
                      {TextId::LabelManufacturerName, manufacturer}},
                     {{"deviceName", name}, {"softwareVersion", version}, {"manufacturer", manufacturer}});
}

int Code(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    if (o.Action == TCliAction::Set)
        return finishWrite(out, dev.WriteBarCode(o.Address, o.Pack, o.Code));
    QString code;
    if (const quint8 result = dev.ReadBarCode(o.Address, o.Pack, code); result != 0)
        return fail(out, result);
    // Leading and trailing whitespace is dropped, as download does for the code it writes into
    // each row.
    code = code.trimmed();
    return printRead(out, {{TextId::DeviceCode, code}}, {{"deviceCode", code}});
}

int Capacity(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    if (o.Action == TCliAction::Set) {
        // Entries 0 to 2 are indexed without a check, so the option parser must have filled at
        // least three capacities for Set.
        const auto &c = o.Capacities;
        return finishWrite(out, dev.WriteCapacity(o.Address, o.Pack, c[0], c[1], c[2]));
    }
    qint32 design = 0, full = 0, remain = 0;
    if (const quint8 code = dev.ReadCapacity(o.Address, o.Pack, design, full, remain); code != 0)
        return fail(out, code);
    // For example, 5000 becomes "5000 mAh" in text, while JSON keeps the bare number 5000.
    const auto mah = [](qint32 v) { return QStringLiteral("%1 mAh").arg(v); };
    return printRead(out,
                     {{TextId::DesignCapacity, mah(design)},
                      {TextId::FullCapacity, mah(full)},
                      {TextId::RemainCapacity, mah(remain)}},
                     {{"design", design}, {"full", full}, {"remain", remain}});
}

// The controller has no read of its own for the cycle count: it comes with
// the analog values.
int Cycles(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    if (o.Action == TCliAction::Set)
        return finishWrite(out, dev.WriteCycleCount(o.Address, o.Pack, o.Cycles));
    // PollAnalog fills the pack's analog record, and GetAnalog(o.Pack) then supplies its
    // CycleCount. A failed poll ends before that record is read.
    if (const quint8 code = dev.PollAnalog(o.Address, o.Pack); code != 0)
        return fail(out, code);
    const quint16 cycles = dev.GetAnalog(o.Pack).CycleCount;
    return printRead(out, {{TextId::CycleCount, QString::number(cycles)}}, {{"cycleCount", cycles}});
}

int RecordTime(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    const RRecordWindow &w = o.Window;
    // There is no read branch: the record window is written whatever the action is.
    return finishWrite(out,
                       session.Dev().WriteRecordTime(o.Address, o.Pack, w.StartHour, w.StartMinute, w.EndHour,
                                                     w.EndMinute, w.IntervalSeconds));
}

int Discharge(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    if (o.Action == TCliAction::Set)
        return finishWrite(out, dev.WriteDischargeAccumulating(o.Address, o.Pack, o.CapacityAh, o.EnergyKWh));
    Decimal4 capacity, energy;
    if (const quint8 code = dev.ReadDischargeAccumulating(o.Address, o.Pack, capacity, energy); code != 0)
        return fail(out, code);
    // Text rounds the capacity to one decimal and the energy to two, with units. JSON gives both
    // as plain doubles.
    return printRead(out,
                     {{TextId::LabelAccumulatedCapacity, capacity.Format(1) + QStringLiteral(" Ah")},
                      {TextId::LabelAccumulatedDischarge, energy.Format(2) + QStringLiteral(" kWh")}},
                     {{"capacityAh", capacity.ToDouble()}, {"energyKWh", energy.ToDouble()}});
}

int Delete(TCliSession &session, const TCliOutput &out)
{
    const RCliOptions &o = session.Options();
    TDevInfo &dev = session.Dev();
    if (!o.Yes) // the option parser refuses this already; never delete without it
        return out.Fail(QStringLiteral("delete needs --yes"));
    // If --records names Alarm, the alarm store is erased. Any other kind erases the work data.
    const quint8 code = o.Records == HistoryColumns::Kind::Alarm ? dev.DeleteAlarmData(o.Address, o.Pack)
                                                                 : dev.DeleteWorkData(o.Address, o.Pack);
    return finishWrite(out, code);
}

} // namespace CliConfig
