/*
 * Maps a column number of the data or alarm record table to the field it shows, then to a header
 * or a cell text. ColumnOf is the hub: the lead list of the kind comes first, then the sensor
 * block, the cell block and one final device-code column, with Index -1 for anything outside.
 * Headers come from lookOf's design header or from a translated text plus a unit suffix. Cell
 * texts come from fieldText reading one fetched record.
 */
#include "model/HistoryColumns.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/DeviceTimeText.h"

#include <array>

namespace HistoryColumns {

namespace {

// Lead columns of a data table; the alarm table inserts alarm number and text after SOC, which
// shifts every later column by two.
constexpr std::array DataLead{
    THistoryField::Number,  THistoryField::PackNo,  THistoryField::Time, THistoryField::Mode,
    THistoryField::Voltage, THistoryField::Current, THistoryField::Soc,  THistoryField::Lowest,
    THistoryField::Highest, THistoryField::Ambient, THistoryField::Fet,
};
constexpr std::array AlarmLead{
    THistoryField::Number,    THistoryField::PackNo,  THistoryField::Time,    THistoryField::Mode,
    THistoryField::Voltage,   THistoryField::Current, THistoryField::Soc,     THistoryField::AlarmNumber,
    THistoryField::AlarmText, THistoryField::Lowest,  THistoryField::Highest, THistoryField::Ambient,
    THistoryField::Fet,
};
// Ties both layouts to the published column counts, so adding a lead field without updating
// DataCount or AlarmCount fails to compile.
static_assert(int(DataLead.size()) + MaxTemperatures + MaxCells + 1 == DataCount);
static_assert(int(AlarmLead.size()) + MaxTemperatures + MaxCells + 1 == AlarmCount);

struct RLook
{
    quint16 TextId;     // 0: the design header stays
    const char *Design; // design header, UTF-8
    const char *Suffix; // appended to the language text
};

// Temperature and Cell fall through to empty texts because DefaultHeader numbers their headers per
// column.
RLook lookOf(THistoryField field)
{
    switch (field) {
    case THistoryField::Number: return {TextId::ColumnNumber, "序号", ""};
    case THistoryField::PackNo: return {0, "PackNo", ""};
    case THistoryField::Time: return {TextId::ColumnTime, "时间", ""};
    case THistoryField::Mode: return {TextId::ColumnMode, "模式", ""};
    case THistoryField::Voltage: return {TextId::ColumnVoltage, "电压(V)", "(V)"};
    case THistoryField::Current: return {TextId::ColumnCurrent, "电流(A)", "(A)"};
    case THistoryField::Soc: return {0, "SOC(%)", ""};
    case THistoryField::AlarmNumber: return {TextId::ColumnAlarmNumber, "告警号", ""};
    case THistoryField::AlarmText: return {TextId::ColumnAlarmText, "告警信息", ""};
    case THistoryField::Lowest: return {TextId::LowestVoltage, "最低电压(mV)", "(mV)"};
    case THistoryField::Highest: return {TextId::HighestVoltage, "最高电压(mV)", "(mV)"};
    case THistoryField::Ambient: return {TextId::ColumnAmbient, "环境(℃)", "(℃)"};
    case THistoryField::Fet: return {0, "FET(℃)", ""};
    case THistoryField::DeviceCode: return {TextId::DeviceCode, "设备编码", ""};
    case THistoryField::Temperature:
    case THistoryField::Cell: break;
    }
    return {0, "", ""};
}

int leadCount(Kind kind) { return kind == Kind::Alarm ? int(AlarmLead.size()) : int(DataLead.size()); }

QString fieldText(const RHistoryRecord &r, int rowNumber, const QString &deviceCode, RHistoryColumn column)
{
    // `cell` starts at 1 and goes to the lowest/highest lookups; whatever it holds after the call
    // becomes the number in the pair text.
    int cell = 1;
    switch (column.Field) {
    case THistoryField::Number: return QString::number(rowNumber);
    case THistoryField::PackNo: return QString::number(r.PackNo);
    case THistoryField::Time: return DeviceTimeText(r.Time);
    case THistoryField::Mode: return TDevInfo::WorkStateText(r.WorkState);
    case THistoryField::Voltage: return r.Voltage.Format(3);
    case THistoryField::Current: return r.Current.Format(3);
    case THistoryField::Soc: return QString::number(r.SOC);
    case THistoryField::AlarmNumber: return QString::number(r.AlarmCode);
    case THistoryField::AlarmText: return TTextOper().GetAlarmText(r.AlarmCode);
    case THistoryField::Lowest: {
        const quint16 mv = TDevInfo::MinNonZeroValue(r.CellVoltage, cell);
        return CellPairText(cell, mv);
    }
    case THistoryField::Highest: {
        const quint16 mv = TDevInfo::MaxValue(r.CellVoltage, cell);
        return CellPairText(cell, mv);
    }
    case THistoryField::Ambient: return r.AmbientTemperature.Format(1);
    case THistoryField::Fet: return r.FetTemperature.Format(1);
    // Index comes from ColumnOf and lies in 0..MaxTemperatures-1 for a sensor or 0..MaxCells-1 for
    // a cell.
    case THistoryField::Temperature: return r.Temperature[size_t(column.Index)].Format(1);
    case THistoryField::Cell: return QString::number(r.CellVoltage[size_t(column.Index)]);
    case THistoryField::DeviceCode: return deviceCode;
    }
    return {};
}

} // namespace

int Count(Kind kind) { return kind == Kind::Alarm ? AlarmCount : DataCount; }

RHistoryColumn ColumnOf(Kind kind, int column)
{
    const int lead = leadCount(kind);
    // Out-of-range columns, negative ones included, report Index -1, which DefaultHeader, Header
    // and CellText turn into empty text.
    if (column < 0 || column >= Count(kind))
        return {THistoryField::Number, -1};
    if (column < lead)
        return {kind == Kind::Alarm ? AlarmLead[size_t(column)] : DataLead[size_t(column)], 0};
    // Example for a data table: column 11 is sensor 0, and the last column, 315, is the device
    // code.
    if (column < lead + MaxTemperatures)
        return {THistoryField::Temperature, column - lead};
    if (column < lead + MaxTemperatures + MaxCells)
        return {THistoryField::Cell, column - lead - MaxTemperatures};
    return {THistoryField::DeviceCode, 0};
}

QString DefaultHeader(Kind kind, int column)
{
    const RHistoryColumn c = ColumnOf(kind, column);
    if (c.Index < 0)
        return {};
    switch (c.Field) {
    // Numbers are shown 1-based: sensor index 2 gives "T3(℃)", cell index 4 gives "V05(mV)", cell
    // index 99 gives "V100(mV)".
    case THistoryField::Temperature: return QStringLiteral("T%1(℃)").arg(c.Index + 1);
    case THistoryField::Cell: return QStringLiteral("V%1(mV)").arg(c.Index + 1, 2, 10, QLatin1Char('0'));
    default: return QString::fromUtf8(lookOf(c.Field).Design);
    }
}

QString Header(Kind kind, int column)
{
    const RHistoryColumn c = ColumnOf(kind, column);
    const RLook look = lookOf(c.Field);
    // Sensor and cell columns, fields without a text number and out-of-range columns keep the
    // design header.
    if (c.Index < 0 || look.TextId == 0 || c.Field == THistoryField::Temperature || c.Field == THistoryField::Cell)
        return DefaultHeader(kind, column);
    const QString text = TTextOper().GetText(look.TextId);
    // An empty translation also falls back; otherwise the unit is appended, so a translated
    // "Voltage" becomes "Voltage(V)".
    return text.isEmpty() ? DefaultHeader(kind, column) : text + QString::fromUtf8(look.Suffix);
}

QStringList Headers(Kind kind)
{
    QStringList headers;
    const int count = Count(kind);
    headers.reserve(count);
    for (int c = 0; c < count; ++c)
        headers << Header(kind, c);
    return headers;
}

QString CellText(Kind kind, const RHistoryRecord &record, int rowNumber, const QString &deviceCode, int column)
{
    const RHistoryColumn c = ColumnOf(kind, column);
    if (c.Index < 0)
        return {};
    return fieldText(record, rowNumber, deviceCode, c);
}

QStringList RowTexts(Kind kind, const RHistoryRecord &record, int rowNumber, const QString &deviceCode)
{
    QStringList texts;
    const int count = Count(kind);
    texts.reserve(count);
    for (int c = 0; c < count; ++c)
        texts << fieldText(record, rowNumber, deviceCode, ColumnOf(kind, c));
    return texts;
}

QString CellPairText(int cell, quint16 millivolts)
{
    // Cell 5 with 3301 mV gives "05->3301"; numbers above 99 keep all their digits.
    return QStringLiteral("%1->%2").arg(cell, 2, 10, QLatin1Char('0')).arg(millivolts);
}

} // namespace HistoryColumns
