/*
 * Holds a fixed array of MaxPacks rack rows, shows the first PackRows of them, and turns them into
 * text, colours and tooltips when the view asks. Reset empties and renumbers every slot, then
 * ApplyTexts reloads the language-dependent titles and link texts. ShowRow overwrites one shown
 * pack's slot and repaints its line. Totals and TotalsText summarise only the shown rows through
 * RackSummary::Totals. Measurement columns stay blank until a row has HasValues, while pack
 * number, link state and last answer are always shown.
 */
#include "pages/RackSummaryModel.h"

#include "pages/AnalogItems.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QColor>

#include <algorithm>

namespace {

const QColor EvenRow(0xF9, 0xFF, 0xE1);
const QColor OddRow(0xDF, 0xEB, 0xFF);
const QColor SilentRow(0xE0, 0xE0, 0xE0);
const QColor AlarmText(0x00, 0x80, 0x80);   // as set alarm flags are drawn
const QColor ProtectText(0xFF, 0x00, 0x00); // as set protection flags are drawn

QString languageText(quint16 id, const char *fallback)
{
    const QString text = TTextOper().GetText(id);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// Pads to two digits, so 3 becomes "03" and 12 stays "12"; longer numbers are not cut.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// Starts with one pack, so the table never has zero rows.
TRackSummaryModel::TRackSummaryModel(QObject *parent) : QAbstractTableModel(parent) { Reset(1); }

void TRackSummaryModel::Reset(int packCount)
{
    beginResetModel();
    // A count of 0 gives 1 row, and any count above MaxPacks gives MaxPacks rows.
    PackRows = std::clamp(packCount, 1, MaxPacks);
    // Every slot is cleared and numbered i + 1, so a slot's index always stays one below its pack
    // number.
    for (int i = 0; i < MaxPacks; ++i) {
        Rows[size_t(i)] = RRackRow{};
        Rows[size_t(i)].PackNo = quint8(i + 1);
    }
    endResetModel();
    // ApplyTexts runs after the reset, so its change signals cover the new row count.
    ApplyTexts();
}

void TRackSummaryModel::ApplyTexts()
{
    // clang-format off
    Header = {
        languageText(TextId::LabelPackNumber, "Pack号"),
        languageText(TextId::PackVoltage, "总电压") + QStringLiteral("(V)"),
        languageText(TextId::PackCurrent, "总电流") + QStringLiteral("(A)"),
        QStringLiteral("SOC%"),
        languageText(TextId::HighestVoltage, "最高电压") + QStringLiteral("(mV)"),
        languageText(TextId::LowestVoltage, "最低电压") + QStringLiteral("(mV)"),
        languageText(TextId::HottestSensor, "最高温度") + QStringLiteral("(℃)"),
        languageText(TextId::ActiveAlarms, "报警数"),
        languageText(TextId::ActiveProtections, "保护数"),
        languageText(TextId::LastAnswer, "最后应答"),
        languageText(TextId::GroupCommunication, "通信"),
    };
    // clang-format on
    OkText = languageText(TextId::LinkOk, "正常");
    NotPolledText = languageText(TextId::NotPolled, "未轮询");
    // These signals make the view redraw the titles and the link column after a language change.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    emit dataChanged(index(0, Link), index(rowCount() - 1, Link), {Qt::DisplayRole});
}

void TRackSummaryModel::ShowRow(const RRackRow &row)
{
    // Pack numbers are 1-based: with 4 packs shown, PackNo 0 or 5 is dropped without any signal.
    if (row.PackNo < 1 || row.PackNo > PackRows)
        return;
    Rows[size_t(row.PackNo - 1)] = row;
    emit dataChanged(index(row.PackNo - 1, 0), index(row.PackNo - 1, ColumnCount - 1));
}

RRackTotals TRackSummaryModel::Totals() const
{
    // The span covers only the first PackRows slots, so cleared slots beyond them never enter the
    // totals.
    return RackSummary::Totals(std::span<const RRackRow>(Rows.data(), size_t(PackRows)));
}

QString TRackSummaryModel::TotalsText() const
{
    const RRackTotals t = Totals();
    const QString gap = QStringLiteral("     ");
    // For current 12.3, spread 0.4 and 15 of 16 packs answering, this gives three labelled parts,
    // separated by five spaces, with the last one ending in ": 15/16".
    return languageText(TextId::RackCurrent, "机架总电流") + QStringLiteral(": ") + t.TotalCurrent.Format(1)
        + QStringLiteral(" A") + gap + languageText(TextId::VoltageSpread, "总电压差") + QStringLiteral(": ")
        + t.VoltageSpread.Format(1) + QStringLiteral(" V") + gap + languageText(TextId::PacksAnswering, "应答Pack数")
        + QStringLiteral(": %1/%2").arg(t.Answering).arg(PackRows);
}

int TRackSummaryModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : PackRows; }

int TRackSummaryModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString TRackSummaryModel::CellText(const RRackRow &row, int column) const
{
    // Pack, link and last answer are shown even for rows that have no values yet.
    if (column == Pack)
        return QStringLiteral("PackNo.") + twoDigits(row.PackNo);
    if (column == Link)
        return row.Link == TRackLink::NotPolled ? NotPolledText
            : row.Link == TRackLink::Ok         ? OkText
                                                : (TTextOper().GetErrorText(row.Result));
    if (column == LastAnswer)
        return row.LastGood.isValid() ? row.LastGood.toString(QStringLiteral("hh:mm:ss")) : QString();
    // Until the row has values, every measurement column stays blank.
    if (!row.HasValues)
        return {};
    switch (column) {
    case Voltage: return row.Voltage.Format(1);
    case Current: return row.Current.Format(1);
    case Soc: return QString::number(row.SOC);
    case Highest: return AnalogItems::CellExtremeText(row.HighestMv, row.HighestCell);
    case Lowest: return AnalogItems::CellExtremeText(row.LowestMv, row.LowestCell);
    case Hottest:
        // The hottest sensor is shown only when HasTemperature is set; a sensor number of 4
        // appears as "(T4)" after the value.
        return row.HasTemperature ? QStringLiteral("%1 (T%2)").arg(row.Hottest.Format(1)).arg(row.HottestSensor)
                                  : QString();
    case Alarms: return QString::number(row.Alarms);
    case Protections: return QString::number(row.Protections);
    default: return {};
    }
}

QVariant TRackSummaryModel::CellColour(const RRackRow &row, int column) const
{
    // Only a Fault link, and alarm or protection counts above zero, get a text colour; all other
    // cells use the view's default.
    if (column == Link && row.Link == TRackLink::Fault)
        return ProtectText;
    if (column == Alarms && row.Alarms > 0)
        return AlarmText;
    if (column == Protections && row.Protections > 0)
        return ProtectText;
    return {};
}

QVariant TRackSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const RRackRow &row = Rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return CellText(row, index.column());
    case Qt::ToolTipRole:
        // The tooltip adds the date to the time shown in the cell, and appears only when a good
        // answer has been recorded.
        return index.column() == LastAnswer && row.LastGood.isValid()
            ? row.LastGood.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            : QVariant();
    case Qt::ForegroundRole: return CellColour(row, index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::BackgroundRole:
        // A faulted pack's whole line takes SilentRow, overriding the alternating colours.
        if (row.Link == TRackLink::Fault)
            return SilentRow;
        return index.row() % 2 == 0 ? OddRow : EvenRow; // as the monitor: the first row is odd
    default: return {};
    }
}

QVariant TRackSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Header.value returns an empty string for a section outside the list rather than failing.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Header.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
