/*
 * Describes each analog item of a pack by an index: indexes below FixedCount come from the Fixed
 * table, FirstTemperature up to FirstCell are temperatures, and FirstCell up to Count are cell
 * voltages. For any index the functions give a name, a unit, a log column header and the value
 * text read from an RPackAnalog record. Name and LogHeader use the language text of a fixed item's
 * TextId when it is not empty, and otherwise use the built-in label.
 */
#include "app/AnalogItems.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/UPSPublic.h"

#include <algorithm>
#include <array>

namespace AnalogItems {

namespace {

struct FixedItem
{
    quint16 TextId;     // 0: the default caption is the label in every language
    const char *Caption; // default (simplified Chinese) caption, UTF-8
    const char *Unit;
    const char *LogSuffix;
};

// Order matters: entry i must describe the same quantity as case i in fixedValue, which reads that
// item's field from the record.
const std::array<FixedItem, FixedCount> Fixed{{
    {TextId::PackVoltage, "总电压", "V", "(V)"},
    {TextId::PackCurrent, "总电流", "A", "(A)"},
    {0, "SOC", "%", "%"},
    {0, "SOH", "%", "%"},
    {TextId::RemainCapacity, "剩余容量", "Ah", "(Ah)"},
    {TextId::DesignCapacity, "额定容量", "Ah", "(Ah)"},
    {TextId::CycleCount, "循环次数", "", ""},
    {TextId::LowestVoltage, "最低电压", "mV", "(mV)"},
    {TextId::HighestVoltage, "最高电压", "mV", "(mV)"},
    {TextId::OutsideVoltage, "包外电压", "V", "(V)"},
    {TextId::PositiveInsulation, "正极绝缘", "kΩ", "(kΩ)"},
    {TextId::NegativeInsulation, "负极绝缘", "kΩ", "(kΩ)"},
}};

bool isFixed(int item) { return item >= 0 && item < FixedCount; }
bool isTemperature(int item) { return item >= FirstTemperature && item < FirstCell; }
bool isCell(int item) { return item >= FirstCell && item < Count; }

QString label(int item)
{
    if (isFixed(item))
        return QString::fromUtf8(Fixed[size_t(item)].Caption);
    if (isTemperature(item))
        return QStringLiteral("T%1").arg(item - FirstTemperature + 1);
    if (isCell(item))
        return QStringLiteral("V%1").arg(item - FirstCell + 1, 2, 10, QLatin1Char('0'));
    return {};
}

QString logSuffix(int item)
{
    if (isFixed(item))
        return QString::fromUtf8(Fixed[size_t(item)].LogSuffix);
    // Temperatures and cells build the suffix from Unit, giving (℃) or (mV). An index outside
    // every range would give "()", which is why DefaultLogHeader checks the range first.
    return QLatin1Char('(') + Unit(item) + QLatin1Char(')');
}

QString languageText(int item)
{
    // Empty when the item is not fixed, has TextId 0 (SOC and SOH), or there is no text source.
    // Callers then fall back to label.
    if (!isFixed(item) || Fixed[size_t(item)].TextId == 0 || !TextOper)
        return {};
    return TextOper->GetText(Fixed[size_t(item)].TextId);
}

// Ohms shown as kΩ with one decimal.
QString kiloOhms(float ohms)
{
    return Decimal4::FromDouble(double(ohms) / 1000.0).Format(1);
}

QString lowestCell(const RPackAnalog &record)
{
    int cell = 1;
    // The cell number starts at 1 and goes to TDevInfo::MinNonZeroValue together with the cell
    // voltages. The returned voltage is shown with that cell number by CellExtremeText.
    const quint16 voltage = TDevInfo::MinNonZeroValue(record.CellVoltage, cell);
    return CellExtremeText(voltage, cell);
}

QString highestCell(const RPackAnalog &record)
{
    int cell = 1;
    const quint16 voltage = TDevInfo::MaxValue(record.CellVoltage, cell);
    return CellExtremeText(voltage, cell);
}

QString fixedValue(const RPackAnalog &r, int item)
{
    switch (item) {
    case 0: return r.Voltage.Format(3);
    case 1: return r.Current.Format(3);
    case 2: return QString::number(r.SOC);
    case 3: return QString::number(r.SOH);
    case 4: return r.RemainCapacity.Format(3);
    case 5: return r.FullCapacity.Format(3);
    case 6: return QString::number(r.CycleCount);
    case 7: return lowestCell(r);
    case 8: return highestCell(r);
    case 9: return r.OutsideVoltage.Format(3);
    case 10: return kiloOhms(r.PositiveInsulation);
    case 11: return kiloOhms(r.NegativeInsulation);
    default: return {};
    }
}

} // namespace

QString Name(int item)
{
    const QString text = languageText(item);
    return text.isEmpty() ? label(item) : text;
}

QString Unit(int item)
{
    if (isFixed(item))
        return QString::fromUtf8(Fixed[size_t(item)].Unit);
    if (isTemperature(item))
        return QStringLiteral("℃");
    if (isCell(item))
        return QStringLiteral("mV");
    return {};
}

QString DefaultLogHeader(int item)
{
    if (item < 0 || item >= Count)
        return {};
    return label(item) + logSuffix(item);
}

QString LogHeader(int item)
{
    const QString text = languageText(item);
    // A language caption keeps the unit suffix of the default header, for example the text
    // followed by (V) for the pack voltage.
    return text.isEmpty() ? DefaultLogHeader(item) : text + logSuffix(item);
}

QString ValueText(const RPackAnalog &record, int item)
{
    if (isFixed(item))
        return fixedValue(record, item);
    if (isTemperature(item))
        return record.Temperature[size_t(item - FirstTemperature)].Format(1);
    if (isCell(item))
        return QString::number(record.CellVoltage[size_t(item - FirstCell)]);
    return {};
}

QString CellExtremeText(quint16 voltage, int cell)
{
    // A zero voltage prints a bare 0 with no cell number. Otherwise 3312 at cell 7 gives 3312>07.
    if (voltage == 0)
        return QStringLiteral("0");
    return QStringLiteral("%1>%2").arg(voltage).arg(cell, 2, 10, QLatin1Char('0'));
}

bool HasCellData(const RPackAnalog &record)
{
    // False for an all-zero array, and also for an empty one.
    return std::any_of(record.CellVoltage.begin(), record.CellVoltage.end(),
                       [](quint16 mv) { return mv != 0; });
}

} // namespace AnalogItems
