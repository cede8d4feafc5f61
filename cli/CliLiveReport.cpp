/*
 * Renders one RLivePoll either as labelled text fields (PrintText) or as one JSON object (ToJson),
 * and Print picks between them by the output mode. Each read's result code gates its part: pack
 * values and cells appear only after a successful analog read, and flags and states only after a
 * successful alarm read. A failed read shows its error text instead. Cell and temperature counts
 * come from ReportedCells and ReportedTemperatures, which use both records. The highest and lowest
 * cell are located the same way in both forms.
 */
#include "cli/CliLiveReport.h"

#include "model/CellSummary.h"
#include "model/DevInfo.h"
#include "model/JsonTime.h"
#include "model/PackFigures.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QJsonArray>

namespace CliLiveReport {

namespace {

// Text lists wrap after this many entries, so 20 cells print as lines of 8, 8 and 4.
constexpr int EntriesPerLine = 8;

// For example, 7 gives "07", while numbers with more digits stay unchanged.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Uses the built-in caption when the text table has no text for the id.
QString caption(quint16 id, const char *fallback)
{
    const QString text = TTextOper().GetText(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// Ohms as kΩ with one decimal, as the panels show them.
QString kiloOhms(float ohms) { return Decimal4::FromDouble(double(ohms) / 1000.0).Format(1); }

QString withState(const QString &value, quint8 state)
{
    // The state's text is appended only when StateText returns some, so a state with no text
    // leaves the value bare.
    const QString s = TDevInfo::StateText(state);
    return s.isEmpty() ? value : value + QLatin1Char(' ') + s;
}

QJsonValue number(Decimal4 value) { return value.ToDouble(); }

QString extremeText(quint16 mv, int cell)
{
    // A zero reading gives an empty field. For example, 3412 mV at cell 5 gives "3412 mV V05".
    return mv == 0 ? QString() : QStringLiteral("%1 mV V%2").arg(mv).arg(twoDigits(cell));
}

// Entries in lines of eight, after a label.
void printList(const TCliOutput &out, const QString &label, const QStringList &entries)
{
    // An empty list still prints its label with an empty value, so the field appears in every
    // report.
    if (entries.isEmpty()) {
        out.Field(label, QString());
        return;
    }
    // The loop steps i through 0, 8, 16 and so on, and only the first line carries the label.
    for (qsizetype i = 0; i < entries.size(); i += EntriesPerLine)
        out.Field(i == 0 ? label : QString(), entries.mid(i, EntriesPerLine).join(QStringLiteral("  ")));
}

void printValues(const TCliOutput &out, const RPackAnalog &a, const RPackAlarm &al)
{
    // The current state's text is shown only when the current is zero or positive. A negative
    // current prints without a state.
    const QString currentState = a.Current >= Decimal4() ? TDevInfo::StateText(al.CurrentState) : QString();
    out.Field(caption(TextId::PackVoltage, "总电压"),
              withState(a.Voltage.Format(3) + QStringLiteral(" V"), al.VoltageState));
    out.Field(caption(TextId::PackCurrent, "总电流"),
              a.Current.Format(3) + QStringLiteral(" A")
                  + (currentState.isEmpty() ? QString() : QLatin1Char(' ') + currentState));
    out.Field(QStringLiteral("SOC"), QStringLiteral("%1 %").arg(a.SOC));
    out.Field(QStringLiteral("SOH"), QStringLiteral("%1 %").arg(a.SOH));
    out.Field(caption(TextId::RemainCapacity, "剩余容量"), a.RemainCapacity.Format(3) + QStringLiteral(" Ah"));
    out.Field(caption(TextId::FullCapacity, "满充容量"), a.FullCapacity.Format(3) + QStringLiteral(" Ah"));
    out.Field(caption(TextId::ChargeCycles, "充放循环"), QString::number(a.CycleCount));
    out.Field(caption(TextId::OutsideVoltage, "包外电压"), a.OutsideVoltage.Format(3) + QStringLiteral(" V"));
    out.Field(caption(TextId::PositiveInsulation, "正极绝缘"), kiloOhms(a.PositiveInsulation) + QStringLiteral(" kΩ"));
    out.Field(caption(TextId::NegativeInsulation, "负极绝缘"), kiloOhms(a.NegativeInsulation) + QStringLiteral(" kΩ"));
}

void printCells(const TCliOutput &out, const RPackAnalog &a, const RPackAlarm &al)
{
    int high = 1, low = 1;
    // high and low receive the cell positions from these calls. The positions are 1-based in the
    // printed text, as extremeText shows them.
    const quint16 highest = TDevInfo::MaxValue(a.CellVoltage, high);
    const quint16 lowest = TDevInfo::MinNonZeroValue(a.CellVoltage, low);
    out.Field(caption(TextId::HighestVoltage, "最高电压"), extremeText(highest, high));
    out.Field(caption(TextId::LowestVoltage, "最低电压"), extremeText(lowest, low));

    QStringList temps;
    // Each temperature entry carries its own sensor state, for example "T01 25.3" followed by that
    // state's text.
    for (int i = 0; i < ReportedTemperatures(a, al); ++i)
        temps << withState(QStringLiteral("T%1 %2").arg(twoDigits(i + 1), a.Temperature[size_t(i)].Format(1)),
                           al.TemperatureState[size_t(i)]);
    printList(out, caption(TextId::GroupTemperature, "温度") + QStringLiteral(" (℃)"), temps);

    QStringList cells;
    bool balancing = false;
    for (int i = 0; i < ReportedCells(a, al); ++i) {
        QString entry = withState(QStringLiteral("V%1 %2").arg(twoDigits(i + 1)).arg(a.CellVoltage[size_t(i)]),
                                  al.CellState[size_t(i)]);
        // A nonzero balance flag marks the entry with '*' and enables the legend line printed
        // after the list.
        if (a.CellBalance[size_t(i)] != 0) {
            entry += QLatin1Char('*');
            balancing = true;
        }
        cells << entry;
    }
    printList(out, caption(TextId::GroupCellVoltage, "单体电压") + QStringLiteral(" (mV)"), cells);
    if (balancing)
        out.Field(QString(), QStringLiteral("* ") + caption(TextId::Balance, "均衡"));
}

QStringList setFlags(const RPackAlarm &al)
{
    QStringList names;
    // Collects, in StatusFlags table order, the name of every flag whose bit is set in al.Status.
    for (const StatusFlagInfo &f : StatusFlags)
        if (f.Flag.In(al.Status))
            names << f.Name.toString();
    return names;
}

void printFlags(const TCliOutput &out, const RPackAlarm &al)
{
    const TTextOper texts;
    QStringList entries;
    for (const StatusFlagInfo &f : StatusFlags) {
        if (!f.Flag.In(al.Status))
            continue;
        // The text table is tried first, then the built-in caption. Each entry reads "name
        // (text)".
        const QString text = texts.GetText(quint16(f.TextId));
        entries << QStringLiteral("%1 (%2)").arg(f.Name, text.isEmpty() ? f.Caption.toString() : text);
    }
    if (entries.isEmpty()) {
        out.Field(QStringLiteral("Flags"), QString());
        return;
    }
    // Flags print one per line, unlike the lists of eight, with the label only on the first line.
    for (qsizetype i = 0; i < entries.size(); ++i)
        out.Field(i == 0 ? QStringLiteral("Flags") : QString(), entries[i]);
}

QJsonObject analogJson(const RPackAnalog &a, const RPackAlarm &al)
{
    QJsonArray cells, balance, temps;
    // Only the first ReportedCells cells are included. "balancing" lists the 1-based numbers of
    // cells with a nonzero balance flag.
    for (int i = 0; i < ReportedCells(a, al); ++i) {
        cells.append(a.CellVoltage[size_t(i)]);
        if (a.CellBalance[size_t(i)] != 0)
            balance.append(i + 1);
    }
    for (int i = 0; i < ReportedTemperatures(a, al); ++i)
        temps.append(number(a.Temperature[size_t(i)]));
    int high = 1, low = 1;
    const quint16 highest = TDevInfo::MaxValue(a.CellVoltage, high);
    const quint16 lowest = TDevInfo::MinNonZeroValue(a.CellVoltage, low);
    // Insulation stays in raw ohms here, while the text shows kΩ. A zero highest or lowest reading
    // gives cell 0, matching the empty text field.
    return {
        {"voltage", number(a.Voltage)},
        {"current", number(a.Current)},
        {"soc", a.SOC},
        {"soh", a.SOH},
        {"remainCapacity", number(a.RemainCapacity)},
        {"fullCapacity", number(a.FullCapacity)},
        {"cycleCount", a.CycleCount},
        {"outsideVoltage", number(a.OutsideVoltage)},
        {"positiveInsulation", double(a.PositiveInsulation)},
        {"negativeInsulation", double(a.NegativeInsulation)},
        {"highest", QJsonObject{{"cell", highest ? high : 0}, {"mv", highest}}},
        {"lowest", QJsonObject{{"cell", lowest ? low : 0}, {"mv", lowest}}},
        {"temperatures", temps},
        {"cells", cells},
        {"balancing", balance},
    };
}

// States other than normal, keyed by the 1-based cell or sensor number.
template <typename States>
QJsonObject statesJson(const States &states)
{
    QJsonObject out;
    // States of 0 are skipped. For example, states {0, 2, 0} give the single key "2" with state
    // 2's text.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i] != 0)
            out.insert(QString::number(i + 1), TDevInfo::StateText(states[i]));
    return out;
}

QJsonObject alarmJson(const RPackAlarm &al)
{
    QJsonArray status;
    // The raw status bytes, in order, sit beside the decoded flag names.
    for (quint8 b : al.Status)
        status.append(b);
    return {
        {"voltageState", TDevInfo::StateText(al.VoltageState)},
        {"currentState", TDevInfo::StateText(al.CurrentState)},
        {"cellStates", statesJson(al.CellState)},
        {"temperatureStates", statesJson(al.TemperatureState)},
        {"flags", QJsonArray::fromStringList(setFlags(al))},
        {"status", status},
    };
}

// null for success, else the error text for the code.
QJsonValue errorJson(quint8 code) { return code == 0 ? QJsonValue() : QJsonValue(TTextOper().GetErrorText(code)); }

} // namespace

QJsonObject ToJson(const RLivePoll &p)
{
    return {
        {"pack", p.Analog.PackNo},
        {"address", p.Address},
        {"time", JsonTime::Text(p.Analog.UpdateTime)},
        {"analogResult", p.AnalogResult},
        {"alarmResult", p.AlarmResult},
        {"analogError", errorJson(p.AnalogResult)},
        {"alarmError", errorJson(p.AlarmResult)},
        // A failed read has no values: null, never the zeros of a cleared record.
        {"analog", p.AnalogResult == 0 ? QJsonValue(analogJson(p.Analog, p.Alarm)) : QJsonValue()},
        {"alarm", p.AlarmResult == 0 ? QJsonValue(alarmJson(p.Alarm)) : QJsonValue()},
    };
}

void PrintText(const TCliOutput &out, const RLivePoll &p)
{
    // The header line is followed by the error fields, so a failed read is reported right under
    // its pack.
    out.Line(QStringLiteral("== Pack No. %1  address %2  %3")
                 .arg(twoDigits(p.Analog.PackNo))
                 .arg(p.Address)
                 .arg(p.Analog.UpdateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    const TTextOper texts;
    if (p.AnalogResult != 0)
        out.Field(QStringLiteral("Analog"), texts.GetErrorText(p.AnalogResult));
    if (p.AlarmResult != 0)
        out.Field(QStringLiteral("Alarm"), texts.GetErrorText(p.AlarmResult));
    // A failed read shows its error only: no values that were never measured.
    if (p.AnalogResult == 0) {
        printValues(out, p.Analog, p.Alarm);
        printCells(out, p.Analog, p.Alarm);
    }
    if (p.AlarmResult == 0)
        printFlags(out, p.Alarm);
}

void Print(const TCliOutput &out, const RLivePoll &poll)
{
    // JSON mode prints exactly one object per poll, whatever the read results are.
    if (out.Json())
        out.Object(ToJson(poll));
    else
        PrintText(out, poll);
}

} // namespace CliLiveReport
