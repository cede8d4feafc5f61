/*
 * Builds the header texts and the cell texts of the real-time log's columns for one analog record.
 * A twelve-entry table holds the text number, design caption and unit of columns 2 to 13. Headers
 * try the current language's text and fall back to the design caption, while the temperature and
 * cell columns always take numbered design titles. CellText picks its formatting by column range,
 * and Headers and RowTexts walk every column in the same order, so the two lists line up index for
 * index.
 */
#include "model/RealTimeColumns.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <array>

namespace RealTimeColumns {

namespace {

struct RFixedColumn
{
    quint16 TextId;     // 0: the design header stays in every language
    const char *Design; // design caption, UTF-8
    const char *Suffix; // unit appended to the caption
};

// Columns 2 to 13.
const std::array<RFixedColumn, TitledColumns - 2> Fixed{{
    {TextId::PackVoltage, "总电压", "(V)"},
    {TextId::PackCurrent, "总电流", "(A)"},
    {0, "SOC", "%"},
    {0, "SOH", "%"},
    {TextId::RemainCapacity, "剩余容量", "(Ah)"},
    {TextId::DesignCapacity, "额定容量", "(Ah)"},
    {TextId::CycleCount, "循环次数", ""},
    {TextId::LowestVoltage, "最低电压", "(mV)"},
    {TextId::HighestVoltage, "最高电压", "(mV)"},
    {TextId::OutsideVoltage, "包外电压", "(V)"},
    {TextId::PositiveInsulation, "正极绝缘", "(kΩ)"},
    {TextId::NegativeInsulation, "负极绝缘", "(kΩ)"},
}};

const RFixedColumn *fixedColumn(int column)
{
    // Columns 0 and 1 and those from 14 on have no table entry; callers take null as "not a fixed
    // column".
    if (column < 2 || column >= TitledColumns)
        return nullptr;
    // Column 2 maps to entry 0, column 13 to entry 11.
    return &Fixed[size_t(column - 2)];
}

// Ohms shown as kΩ with one decimal.
QString kiloOhms(float ohms) { return Decimal4::FromDouble(double(ohms) / 1000.0).Format(1); }

QString lowestCell(const RPackAnalog &r)
{
    int cell = 1;
    const quint16 mv = TDevInfo::MinNonZeroValue(r.CellVoltage, cell);
    // A voltage of 0 gives "0" whatever cell number the helper left.
    return CellExtremeText(mv, cell);
}

QString highestCell(const RPackAnalog &r)
{
    int cell = 1;
    const quint16 mv = TDevInfo::MaxValue(r.CellVoltage, cell);
    return CellExtremeText(mv, cell);
}

QString fixedText(const RPackAnalog &r, int column)
{
    switch (column) {
    // Pack 3 shows as "03"; wider numbers keep all their digits.
    case 0: return QStringLiteral("%1").arg(r.PackNo, 2, 10, QLatin1Char('0'));
    // RealTimeLogReader parses this exact format back, so the two must change together.
    case 1: return r.UpdateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case 2: return r.Voltage.Format(3);
    case 3: return r.Current.Format(3);
    case 4: return QString::number(r.SOC);
    case 5: return QString::number(r.SOH);
    case 6: return r.RemainCapacity.Format(3);
    case 7: return r.FullCapacity.Format(3);
    case 8: return QString::number(r.CycleCount);
    case 9: return lowestCell(r);
    case 10: return highestCell(r);
    case 11: return r.OutsideVoltage.Format(3);
    // Insulation is held in ohms and shown in kΩ with one decimal, e.g. 250000 Ω gives "250.0".
    case 12: return kiloOhms(r.PositiveInsulation);
    case 13: return kiloOhms(r.NegativeInsulation);
    default: return {};
    }
}

} // namespace

QString DefaultHeader(int column)
{
    if (column == 0)
        return QStringLiteral("PackNo");
    if (column == 1)
        return QStringLiteral("时间");
    if (const RFixedColumn *f = fixedColumn(column))
        return QString::fromUtf8(f->Design) + QString::fromUtf8(f->Suffix);
    // Temperatures are numbered from 1: column 14 is "T1(℃)", column 61 is "T48(℃)".
    if (column >= FirstTemperature && column < FirstCell)
        return QStringLiteral("T%1(℃)").arg(column - FirstTemperature + 1);
    // Cell numbers are padded to two digits: column 62 is "V01(mV)", column 317 is "V256(mV)".
    if (column >= FirstCell && column < Count)
        return QStringLiteral("V%1(mV)").arg(column - FirstCell + 1, 2, 10, QLatin1Char('0'));
    return {};
}

QString Header(int column)
{
    const TTextOper texts;
    // The time column has its own text number outside the table; an empty text falls back to the
    // design header.
    if (column == 1) {
        const QString time = texts.GetText(TextId::ColumnTime);
        return time.isEmpty() ? DefaultHeader(column) : time;
    }
    const RFixedColumn *f = fixedColumn(column);
    // Columns without a text number (pack number, SOC, SOH, temperatures, cells) keep the design
    // header in every language.
    if (!f || f->TextId == 0)
        return DefaultHeader(column);
    const QString text = texts.GetText(f->TextId);
    // A found text gets the same unit suffix as the design caption, so the log reader's check of
    // title endings holds in every language.
    return text.isEmpty() ? DefaultHeader(column) : text + QString::fromUtf8(f->Suffix);
}

QStringList Headers()
{
    QStringList headers;
    headers.reserve(Count);
    for (int c = 0; c < Count; ++c)
        headers << Header(c);
    return headers;
}

QString CellText(const RPackAnalog &record, int column)
{
    if (column >= 0 && column < TitledColumns)
        return fixedText(record, column);
    if (column >= FirstTemperature && column < FirstCell)
        return record.Temperature[size_t(column - FirstTemperature)].Format(1);
    if (column >= FirstCell && column < Count)
        return QString::number(record.CellVoltage[size_t(column - FirstCell)]);
    return {};
}

QStringList RowTexts(const RPackAnalog &record)
{
    QStringList texts;
    texts.reserve(Count);
    for (int c = 0; c < Count; ++c)
        texts << CellText(record, c);
    return texts;
}

QString CellExtremeText(quint16 voltage, int cell)
{
    if (voltage == 0)
        return QStringLiteral("0");
    // The cell number is padded, not cut: cell 123 at 3301 mV gives "3301>123".
    return QStringLiteral("%1>%2").arg(voltage).arg(cell, 2, 10, QLatin1Char('0'));
}

bool IsLogged(const RPackAnalog &record)
{
    // A record is kept if its voltage reaches the threshold or cell 1 reads anything; a cleared
    // record from a failed poll fails both tests.
    return record.Voltage >= Decimal4::FromRaw(10) || record.CellVoltage[0] != 0;
}

} // namespace RealTimeColumns
