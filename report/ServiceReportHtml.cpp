/*
 * Builds the service report as one rich-text HTML string. Build joins a title page and nine
 * sections in fixed order; most sections open with a heading and a line saying when their data was
 * read or, if the read failed, the error, and then either stop or go on to tables made with row
 * and table. Text from the device and the text tables goes through esc before markup made here,
 * such as colour spans and bold, is put around it. The cell overview places ChartMark in its own
 * paragraph between its summary and the per-cell grid. FooterText gives a plain one-line summary
 * of the same report.
 */
#include "report/ServiceReportHtml.h"

#include "model/CellChartLayout.h"
#include "model/CellSummary.h"
#include "model/DevInfo.h"
#include "core/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/DeviceTimeText.h"

#include <QStringList>

#include <algorithm>

namespace ServiceReportHtml {

namespace {

// Format for times taken on the PC side (creation and read times); pack clock and record times go
// through DeviceTimeText instead.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The cell and sensor grids put eight values in a row and pad the last row with empty cells: 15
// cells give two rows, the second ending in one empty cell.
constexpr int CellsPerRow = 8;
constexpr int SensorsPerRow = 8;

// Looks up a text number through a fresh TTextOper on each call.
QString text(quint16 id) { return TTextOper().GetText(id); }

// Escaped for rich text. "℃" is written "°C": its glyph in the CJK font
// does not survive the font subset embedded in the PDF (readers show a blank).
QString esc(const QString &s)
{
    QString text = s.toHtmlEscaped();
    text.replace(QStringLiteral("℃"), QStringLiteral("°C"));
    return text;
}

// An invalid time yields an empty string, so an unset time leaves its cell blank.
QString timeText(const QDateTime &t) { return t.isValid() ? t.toString(TimeFormat) : QString(); }

QString heading(quint16 id) { return QStringLiteral("<h2>%1</h2>").arg(esc(text(id))); }

QString note(const QString &s) { return QStringLiteral("<p class=\"note\">%1</p>").arg(esc(s)); }

QString failedText(const RReportRead &read)
{
    // ReportNotRead holds a %1 that is replaced by the error text of the read's result code.
    return text(TextId::ReportNotRead).arg(TTextOper().GetErrorText(read.Result));
}

// The line under a heading: when the section was read, or why it could not be.
QString readLine(const RReportRead &read)
{
    if (read.Ok())
        return note(text(TextId::ReportReadAt).arg(timeText(read.At)));
    return QStringLiteral("<p class=\"failed\">%1</p>").arg(esc(failedText(read)));
}

// A value of a section with several reads: the value, or why it is missing.
QString valueOr(const RReportRead &read, const QString &value)
{
    // Both branches return escaped markup, ready to put in a cell as it is.
    return read.Ok() ? esc(value) : QStringLiteral("<span class=\"failed\">%1</span>").arg(esc(failedText(read)));
}

// Cells are inserted unescaped, so callers pass esc output or markup built here; header rows use
// th instead of td.
QString row(const QStringList &cells, bool header = false)
{
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    QString html = QStringLiteral("<tr>");
    for (const QString &c : cells)
        html += QStringLiteral("<%1>%2</%1>").arg(tag, c);
    return html + QStringLiteral("</tr>");
}

QString table(const QStringList &header, const QStringList &rows)
{
    QString html = QStringLiteral("<table class=\"grid\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\">");
    // An empty header gives a table without thead, as used for the key/value tables.
    if (!header.isEmpty())
        html += QStringLiteral("<thead>") + row(header, true) + QStringLiteral("</thead>");
    return html + rows.join(QString()) + QStringLiteral("</table>");
}

QStringList escaped(const QStringList &cells)
{
    QStringList out;
    for (const QString &c : cells)
        out << esc(c);
    return out;
}

// The letter plus at least two zero-padded digits: 'V' and 3 give "V03", 'T' and 12 give "T12".
QString numbered(QChar letter, int n) { return QStringLiteral("%1%2").arg(letter).arg(n, 2, 10, QLatin1Char('0')); }

QString coloured(const QString &s, quint32 rgb)
{
    // The colour is written as six hex digits with leading zeros, so 0x00A0FF becomes #00a0ff; s
    // goes in as given and must already be escaped.
    return QStringLiteral("<span style=\"color:#%1\">%2</span>").arg(rgb, 6, 16, QLatin1Char('0')).arg(s);
}

// ---- sections ----

QString titlePage(const RServiceReport &r)
{
    QString html = QStringLiteral("<p class=\"spacer\">&nbsp;</p><h1 align=\"center\">%1</h1>")
                       .arg(esc(text(TextId::ReportTitle)));
    html += QStringLiteral("<p class=\"subtitle\" align=\"center\">%1</p>")
                .arg(esc(text(TextId::ReportPackAddress).arg(r.Pack).arg(r.Address)));
    QStringList rows;
    // The title page shows the device code only when it was read and is not empty, and the device
    // name only when the device read succeeded.
    if (r.CodeRead.Ok() && !r.DeviceCode.isEmpty())
        rows << row({esc(text(TextId::DeviceCode)), esc(r.DeviceCode)});
    if (r.DeviceRead.Ok())
        rows << row({esc(text(TextId::LabelDeviceName)), esc(r.DeviceName)});
    rows << row({esc(text(TextId::ReportCreated)), esc(timeText(r.Created))});
    html += QStringLiteral("<table class=\"title\" align=\"center\" cellpadding=\"6\">") + rows.join(QString())
        + QStringLiteral("</table>");
    // The empty paragraph with page-break-after makes the identity section start on a new page.
    return html + QStringLiteral("<p style=\"page-break-after:always\">&nbsp;</p>");
}

QString identity(const RServiceReport &r)
{
    QString html = heading(TextId::ReportIdentity) + readLine(r.DeviceRead);
    // Pairs the pack's clock with the PC time at which it was read; when that read failed, valueOr
    // shows the error instead.
    const QString clock = r.ClockRead.Ok() ? DeviceTimeText(r.PackClock) + QStringLiteral("  (")
            + text(TextId::ReportPcTime) + QStringLiteral(" ") + timeText(r.ClockRead.At) + QStringLiteral(")")
                                           : QString();
    const QStringList rows{
        row({esc(text(TextId::LabelDeviceName)), valueOr(r.DeviceRead, r.DeviceName)}),
        row({esc(text(TextId::SoftwareVersion)), valueOr(r.DeviceRead, QString::number(r.SoftwareVersion))}),
        row({esc(text(TextId::LabelManufacturerName)), valueOr(r.DeviceRead, r.Manufacturer)}),
        row({esc(text(TextId::DeviceCode)), valueOr(r.CodeRead, r.DeviceCode)}),
        row({esc(text(TextId::LabelPackAddress)), esc(QString::number(r.Address))}),
        row({esc(text(TextId::LabelPackNumber)), esc(QString::number(r.Pack))}),
        row({esc(text(TextId::ReportPcTime)), esc(timeText(r.Created))}),
        row({esc(text(TextId::ReportPackClock)), valueOr(r.ClockRead, clock)}),
    };
    return html + table({}, rows);
}

QString stateOf(quint8 code) { return esc(TDevInfo::StateText(code)); }

QString liveValues(const RServiceReport &r)
{
    QString html = heading(TextId::ReportLiveValues) + readLine(r.AnalogRead);
    if (!r.AnalogRead.Ok())
        return html;
    const RPackAnalog &a = r.Analog;
    const RPackAlarm &al = r.Alarm;
    // The state column is filled only after a successful alarm read, and the current's state only
    // when the current is not negative.
    const bool states = r.AlarmRead.Ok();
    // Converts ohms to kilo-ohms before formatting with one decimal, so 150000 Ω is shown as 150
    // kΩ.
    const auto kOhm = [](float ohm) { return Decimal4::FromDouble(double(ohm) / 1000.0).Format(1); };
    const QStringList rows{
        row(escaped({text(TextId::PackVoltage), a.Voltage.Format(3), QStringLiteral("V"),
                     states ? TDevInfo::StateText(al.VoltageState) : QString()})),
        row(escaped({text(TextId::PackCurrent), a.Current.Format(3), QStringLiteral("A"),
                     states && a.Current >= Decimal4() ? TDevInfo::StateText(al.CurrentState) : QString()})),
        row(escaped({QStringLiteral("SOC"), QString::number(a.SOC), QStringLiteral("%"), {}})),
        row(escaped({QStringLiteral("SOH"), QString::number(a.SOH), QStringLiteral("%"), {}})),
        row(escaped({text(TextId::RemainCapacity), a.RemainCapacity.Format(3), QStringLiteral("Ah"), {}})),
        row(escaped({text(TextId::FullCapacity), a.FullCapacity.Format(3), QStringLiteral("Ah"), {}})),
        row(escaped({text(TextId::ChargeCycles), QString::number(a.CycleCount), {}, {}})),
        row(escaped({text(TextId::OutsideVoltage), a.OutsideVoltage.Format(3), QStringLiteral("V"), {}})),
        row(escaped({text(TextId::PositiveInsulation), kOhm(a.PositiveInsulation), QStringLiteral("kΩ"), {}})),
        row(escaped({text(TextId::NegativeInsulation), kOhm(a.NegativeInsulation), QStringLiteral("kΩ"), {}})),
    };
    return html
        + table(escaped({text(TextId::MonitorItem), text(TextId::MonitorValue), text(TextId::MonitorUnit),
                         text(TextId::ReportState)}),
                rows);
}

QString cellTable(const RServiceReport &r, const RCellSummary &s)
{
    QStringList rows;
    for (int first = 0; first < s.Cells; first += CellsPerRow) {
        QStringList cells;
        for (int i = first; i < first + CellsPerRow; ++i) {
            if (i >= s.Cells) {
                cells << QString();
                continue;
            }
            const quint16 mv = r.Analog.CellVoltage[size_t(i)];
            QString value = QString::number(mv);
            // A voltage of 0 is never coloured. Lowest is tested first, so when all cells share
            // one voltage and Highest equals Lowest they take the lowest colour.
            if (mv != 0 && mv == s.Lowest)
                value = coloured(value, CellChartColour::Lowest);
            else if (mv != 0 && mv == s.Highest)
                value = coloured(value, CellChartColour::Highest);
            QString cell = QStringLiteral("<b>%1</b> %2").arg(numbered(u'V', i + 1), value);
            // A state is appended only after a successful alarm read and only when it is not
            // Normal; a balancing cell also gets a coloured star.
            if (r.AlarmRead.Ok() && r.Alarm.CellState[size_t(i)] != StateCode::Normal)
                cell += QStringLiteral(" ") + stateOf(r.Alarm.CellState[size_t(i)]);
            if (r.Analog.CellBalance[size_t(i)] != 0)
                cell += coloured(QStringLiteral(" *"), CellChartColour::Balance);
            cells << cell;
        }
        rows << row(cells);
    }
    return QStringLiteral("<p class=\"cap\">%1</p>").arg(esc(text(TextId::ReportCellVoltages)))
        + QStringLiteral("<table class=\"cells\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">")
        + rows.join(QString()) + QStringLiteral("</table>") + note(text(TextId::ReportBalancingMark));
}

QString cellOverview(const RServiceReport &r)
{
    QString html = heading(TextId::ReportCellOverview) + readLine(r.AnalogRead);
    if (!r.AnalogRead.Ok())
        return html;
    // Each section computes its own summary from Analog and Alarm; temperatures repeats this call.
    const RCellSummary s = SummariseCells(r.Analog, r.Alarm);
    // A pack without cells gets a note instead of tables.
    if (!s.HasCells())
        return html + note(text(TextId::ReportNoCells));
    // Gives for example "3312 mV V05".
    const auto mvAt = [](quint16 mv, int cell) { return QStringLiteral("%1 mV %2").arg(mv).arg(numbered(u'V', cell)); };
    const QStringList rows{
        row({coloured(esc(text(TextId::HighestVoltage)), CellChartColour::Highest), esc(mvAt(s.Highest, s.HighestCell)),
             coloured(esc(text(TextId::LowestVoltage)), CellChartColour::Lowest), esc(mvAt(s.Lowest, s.LowestCell))}),
        row({esc(text(TextId::CellSpread)), esc(QStringLiteral("%1 mV").arg(s.Spread)),
             coloured(esc(text(TextId::CellAverage)), CellChartColour::Average),
             esc(QStringLiteral("%1 mV").arg(s.Average, 0, 'f', 1))}),
        row({coloured(esc(text(TextId::BalancingCells)), CellChartColour::Balance),
             esc(QString::number(s.Balancing)),
             {},
             {}}),
    };
    html += table({}, rows);
    // ChartMark is inserted unescaped, alone in a paragraph of class chart.
    html += QStringLiteral("<p class=\"chart\">%1</p>").arg(ChartMark);
    return html + cellTable(r, s);
}

QString temperatures(const RServiceReport &r)
{
    QString html = heading(TextId::ReportTemperatures) + readLine(r.AnalogRead);
    if (!r.AnalogRead.Ok())
        return html;
    const RCellSummary s = SummariseCells(r.Analog, r.Alarm);
    if (!s.HasSensors())
        return html + note(text(TextId::ReportNoSensors));
    // Gives for example "25.3 ℃ T02"; esc turns the ℃ into °C when the text is placed.
    const auto at = [](Decimal4 t, int n) { return t.Format(1) + QStringLiteral(" ℃ ") + numbered(u'T', n); };
    html += table(
        {},
        {row({esc(text(TextId::HottestSensor)), esc(at(s.Hottest, s.HottestSensor)), esc(text(TextId::ColdestSensor)),
              esc(at(s.Coldest, s.ColdestSensor)), esc(text(TextId::TemperatureSpread)),
              esc(s.TemperatureSpread().Format(1) + QStringLiteral(" ℃"))})});
    QStringList rows;
    for (int first = 0; first < s.Sensors; first += SensorsPerRow) {
        QStringList cells;
        for (int i = first; i < first + SensorsPerRow; ++i) {
            if (i >= s.Sensors) {
                cells << QString();
                continue;
            }
            QString cell =
                QStringLiteral("<b>%1</b> %2").arg(numbered(u'T', i + 1), r.Analog.Temperature[size_t(i)].Format(1));
            if (r.AlarmRead.Ok() && r.Alarm.TemperatureState[size_t(i)] != StateCode::Normal)
                cell += QStringLiteral(" ") + stateOf(r.Alarm.TemperatureState[size_t(i)]);
            cells << cell;
        }
        rows << row(cells);
    }
    return html + QStringLiteral("<table class=\"cells\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">")
        + rows.join(QString()) + QStringLiteral("</table>");
}

QString flagCaption(const StatusFlagInfo &info)
{
    // Falls back to the flag's own Caption when the text table returns an empty text for its
    // TextId.
    const QString t = text(quint16(info.TextId));
    return t.isEmpty() ? info.Caption.toString() : t;
}

QString flags(const RServiceReport &r)
{
    QString html = heading(TextId::ReportFlags) + readLine(r.AlarmRead);
    if (!r.AlarmRead.Ok())
        return html;
    QStringList rows;
    // Set flags are grouped by style, protections first, then alarms, then states, each group in
    // StatusFlags order; the kind text and colour follow the style.
    for (const FlagStyle style : {FlagStyle::Protection, FlagStyle::Alarm, FlagStyle::State}) {
        const quint16 kind = style == FlagStyle::Protection ? TextId::ReportKindProtection
            : style == FlagStyle::Alarm                     ? TextId::ReportKindAlarm
                                                            : TextId::ReportKindState;
        const quint32 colour = style == FlagStyle::Protection ? FlagColour::Protect
            : style == FlagStyle::Alarm                       ? FlagColour::Alarm
                                                              : FlagColour::Clear;
        for (const StatusFlagInfo &info : StatusFlags)
            if (info.Style == style && info.Flag.In(r.Alarm.Status))
                rows << row({coloured(esc(text(kind)), colour), coloured(esc(flagCaption(info)), colour)});
    }
    // When no flag is set, a note replaces the empty table.
    if (rows.isEmpty())
        return html + note(text(TextId::ReportNoFlags));
    return html + table(escaped({text(TextId::ReportKind), text(TextId::EventItemColumn)}), rows);
}

QString parameterValue(const RParameterKind &kind, Decimal4 value)
{
    // A Switch parameter reads as on for any value above zero, off otherwise.
    if (kind.DisplayKind == ParameterDisplay::Switch)
        return text(value > Decimal4() ? TextId::EventOn : TextId::EventOff);
    return TParameterInfo::FormatValue(kind.DisplayKind, kind.Decimals, value);
}

QString parameters(const RServiceReport &r)
{
    QString html = heading(TextId::ReportParameters) + readLine(r.ParametersRead);
    if (!r.ParametersRead.Ok())
        return html;
    const TTextOper texts;
    QStringList rows;
    for (const RParameterKind &kind : r.Parameters.Items) {
        // The name is taken at the language index clamped into 0 … LanguageCount - 1; parameters
        // not Defined or without a name there are left out.
        const QString name = kind.Names[size_t(std::clamp<int>(texts.Language(), 0, LanguageCount - 1))];
        if (!kind.Defined || name.isEmpty())
            continue;
        // A value that differs from its default is shown bold and starred, and the note below the
        // table explains the star.
        const bool differs = kind.Value != kind.Default;
        QString value = esc(parameterValue(kind, kind.Value));
        if (differs)
            value = QStringLiteral("<b>%1</b>").arg(value);
        // Limits appear only for Limited parameters, each formatted with no decimals.
        const QString limits =
            kind.Limited ? QStringLiteral("%1 … %2").arg(kind.Minimum.Format(0), kind.Maximum.Format(0)) : QString();
        // Numbers are padded to three digits: 7 becomes 007.
        rows << row({QStringLiteral("%1").arg(kind.Number, 3, 10, QLatin1Char('0')), esc(name), value,
                     esc(texts.GetUnitText(kind.UnitCode)), esc(parameterValue(kind, kind.Default)), esc(limits),
                     differs ? QStringLiteral("<b>*</b>") : QString()});
    }
    return html
        + table(escaped({text(TextId::ParamColumnNumber), text(TextId::ParamColumnName), text(TextId::ParamColumnValue),
                         text(TextId::ParamColumnUnit), text(TextId::ReportDefault),
                         text(TextId::ParamColumnMinimum) + QStringLiteral(" … ") + text(TextId::ParamColumnMaximum),
                         QStringLiteral("*")}),
                rows)
        + note(QStringLiteral("* ") + text(TextId::ReportDiffers));
}

QString configuration(const RServiceReport &r)
{
    // No read line under this heading: the rows come from different reads, so each shows its own
    // value or error and the time of its read. The record interval row always shows the write-only
    // text.
    QString html = heading(TextId::ReportConfiguration);
    const auto readAt = [](const RReportRead &read) { return read.Ok() ? esc(timeText(read.At)) : QString(); };
    const auto mah = [](qint32 v) { return QStringLiteral("%1 mAh").arg(v); };
    const QStringList rows{
        row({esc(text(TextId::DesignCapacity)), valueOr(r.CapacityRead, mah(r.DesignMah)), readAt(r.CapacityRead)}),
        row({esc(text(TextId::FullCapacity)), valueOr(r.CapacityRead, mah(r.FullMah)), readAt(r.CapacityRead)}),
        row({esc(text(TextId::RemainCapacity)), valueOr(r.CapacityRead, mah(r.RemainMah)), readAt(r.CapacityRead)}),
        row({esc(text(TextId::CycleCount)), valueOr(r.AnalogRead, QString::number(r.Analog.CycleCount)),
             readAt(r.AnalogRead)}),
        row({esc(text(TextId::LabelAccumulatedCapacity)),
             valueOr(r.DischargeRead, r.AccumulatedAh.Format(1) + QStringLiteral(" Ah")), readAt(r.DischargeRead)}),
        row({esc(text(TextId::LabelAccumulatedDischarge)),
             valueOr(r.DischargeRead, r.AccumulatedKWh.Format(2) + QStringLiteral(" kWh")), readAt(r.DischargeRead)}),
        row({esc(text(TextId::ReportRecordInterval)), esc(text(TextId::ReportIntervalWriteOnly)), QString()}),
    };
    return html
        + table(escaped({text(TextId::MonitorItem), text(TextId::MonitorValue), text(TextId::ColumnTime)}), rows);
}

QString events(const RServiceReport &r)
{
    QString html = heading(TextId::ReportEvents);
    // A missing session is reported apart from a session with an empty event list.
    if (!r.EventsKept)
        return html + note(text(TextId::ReportNoSession));
    if (r.Events.empty())
        return html + note(text(TextId::ReportNoEvents));
    QStringList rows;
    for (const RPackEvent &e : r.Events) {
        // Events that are not faults use the clear colour; faults use the protection or alarm
        // colour by their style.
        const quint32 colour = !PackEvents::IsFault(e)        ? FlagColour::Clear
            : PackEvents::StyleOf(e) == FlagStyle::Protection ? FlagColour::Protect
                                                              : FlagColour::Alarm;
        rows << row({esc(timeText(e.Time)), coloured(esc(PackEvents::ItemText(e)), colour), esc(PackEvents::OldText(e)),
                     esc(PackEvents::NewText(e))});
    }
    return html
        + table(escaped({text(TextId::ColumnTime), text(TextId::EventItemColumn), text(TextId::EventOldColumn),
                         text(TextId::EventNewColumn)}),
                rows);
}

QString alarmRecords(const RServiceReport &r)
{
    QString html = heading(TextId::ReportAlarmRecords);
    // Records count as not downloaded when they were not requested or never tried. After a failed
    // read the section still goes on to the count and the table, below the ended message.
    if (!r.WithRecords || !r.RecordsRead.Tried)
        return html + note(text(TextId::ReportRecordsNotDownloaded));
    if (r.RecordsRead.Ok())
        html += readLine(r.RecordsRead);
    else
        html += QStringLiteral("<p class=\"failed\">%1</p>")
                    .arg(esc(text(TextId::ReportRecordsEnded).arg(TTextOper().GetErrorText(r.RecordsRead.Result))));
    // A zero count ends the section with a note.
    if (r.RecordCount == 0)
        return html + note(text(TextId::ReportNoRecords));
    html += QStringLiteral("<p>%1</p>").arg(esc(text(TextId::ReportRecordCount).arg(r.RecordCount)));
    const TTextOper texts;
    QStringList rows;
    // One row per alarm code with its count and its first and last record times.
    for (const RAlarmCodeCount &c : r.AlarmCodes)
        rows << row(escaped({QString::number(c.Code), texts.GetAlarmText(c.Code), QString::number(c.Count),
                             DeviceTimeText(c.First), DeviceTimeText(c.Last)}));
    return html
        + table(escaped({text(TextId::ColumnAlarmNumber), text(TextId::ColumnAlarmText), text(TextId::ReportCount),
                         text(TextId::ReportFirst), text(TextId::ReportLast)}),
                rows);
}

} // namespace

QString Build(const RServiceReport &report)
{
    return QStringLiteral("<html><body>") + titlePage(report) + identity(report) + liveValues(report)
        + cellOverview(report) + temperatures(report) + flags(report) + parameters(report) + configuration(report)
        + events(report) + alarmRecords(report) + QStringLiteral("</body></html>");
}

QString FooterText(const RServiceReport &report)
{
    // A plain-text line, not escaped: title, pack and address, the device code when it was read
    // and is not empty, then the creation time, separated by en dashes.
    QString line = text(TextId::ReportTitle) + QStringLiteral(" – ")
        + text(TextId::ReportPackAddress).arg(report.Pack).arg(report.Address);
    if (report.CodeRead.Ok() && !report.DeviceCode.isEmpty())
        line += QStringLiteral(" – ") + report.DeviceCode;
    return line + QStringLiteral(" – ") + timeText(report.Created);
}

} // namespace ServiceReportHtml
