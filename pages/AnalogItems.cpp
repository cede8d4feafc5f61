/*
 * Gives each analog item index its caption, unit, log header and shown value. The twelve fixed
 * items come from a table, while temperatures and cells get generated labels. Headers and values
 * are delegated to RealTimeColumns at the item's log column. Name prefers the current language's
 * text and falls back to the fixed label. Nothing is cached: each call builds its text from the
 * record or the tables.
 */
#include "pages/AnalogItems.h"
#include "model/RealTimeColumns.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <algorithm>
#include <array>

namespace AnalogItems {

namespace {

struct FixedItem
{
    quint16 TextId;      // 0: the default caption is the label in every language
    const char *Caption; // default (simplified Chinese) caption, UTF-8
    const char *Unit;
    const char *LogSuffix;
};

// Entries must stay in item order, because an entry's position is its item index and so decides
// its monitor row and log column.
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

QString languageText(int item)
{
    // A TextId of 0 marks a caption with no language text, so Name falls back to the label.
    if (!isFixed(item) || Fixed[size_t(item)].TextId == 0)
        return {};
    return TTextOper().GetText(Fixed[size_t(item)].TextId);
}

} // namespace

QString Name(int item)
{
    const QString text = languageText(item);
    // Any empty language text also falls back to the label.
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

// The log's layout lives in RealTimeColumns (shared with the command-line
// tool's CSV log); item i is its column i + 2.
constexpr int LogColumnOffset = 2;

QString DefaultLogHeader(int item)
{
    // Items outside 0..Count-1 give an empty header instead of reaching a column beyond the item
    // set.
    if (item < 0 || item >= Count)
        return {};
    return RealTimeColumns::DefaultHeader(item + LogColumnOffset);
}

QString LogHeader(int item)
{
    if (item < 0 || item >= Count)
        return {};
    return RealTimeColumns::Header(item + LogColumnOffset);
}

QString ValueText(const RPackAnalog &record, int item)
{
    if (item < 0 || item >= Count)
        return {};
    return RealTimeColumns::CellText(record, item + LogColumnOffset);
}

QString CellExtremeText(quint16 voltage, int cell) { return RealTimeColumns::CellExtremeText(voltage, cell); }

bool HasCellData(const RPackAnalog &record)
{
    // One nonzero cell is enough to count as data.
    return std::any_of(record.CellVoltage.begin(), record.CellVoltage.end(), [](quint16 mv) { return mv != 0; });
}

} // namespace AnalogItems
