#include "model/HistoryColumns.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/DeviceTimeText.h"

#include <array>

namespace HistoryColumns {

namespace {

// What a column shows.
enum class Field : quint8 {
    Number,
    PackNo,
    Time,
    Mode,
    Voltage,
    Current,
    Soc,
    AlarmNumber,
    AlarmText,
    Lowest,
    Highest,
    Ambient,
    Fet,
    Temperature,
    Cell,
    DeviceCode,
};

struct RColumn
{
    Field What = Field::Number;
    int Index = 0; // sensor or cell index (0-based)
};

constexpr std::array DataLead{
    Field::Number, Field::PackNo, Field::Time,    Field::Mode,    Field::Voltage, Field::Current,
    Field::Soc,    Field::Lowest, Field::Highest, Field::Ambient, Field::Fet,
};
constexpr std::array AlarmLead{
    Field::Number,      Field::PackNo,    Field::Time,   Field::Mode,    Field::Voltage, Field::Current, Field::Soc,
    Field::AlarmNumber, Field::AlarmText, Field::Lowest, Field::Highest, Field::Ambient, Field::Fet,
};
static_assert(int(DataLead.size()) + MaxTemperatures + MaxCells + 1 == DataCount);
static_assert(int(AlarmLead.size()) + MaxTemperatures + MaxCells + 1 == AlarmCount);

struct RLook
{
    quint16 TextId;     // 0: the design header stays
    const char *Design; // design header, UTF-8
    const char *Suffix; // appended to the language text
};

RLook lookOf(Field field)
{
    switch (field) {
    case Field::Number: return {TextId::ColumnNumber, "序号", ""};
    case Field::PackNo: return {0, "PackNo", ""};
    case Field::Time: return {TextId::ColumnTime, "时间", ""};
    case Field::Mode: return {TextId::ColumnMode, "模式", ""};
    case Field::Voltage: return {TextId::ColumnVoltage, "电压(V)", "(V)"};
    case Field::Current: return {TextId::ColumnCurrent, "电流(A)", "(A)"};
    case Field::Soc: return {0, "SOC(%)", ""};
    case Field::AlarmNumber: return {TextId::ColumnAlarmNumber, "告警号", ""};
    case Field::AlarmText: return {TextId::ColumnAlarmText, "告警信息", ""};
    case Field::Lowest: return {TextId::LowestVoltage, "最低电压(mV)", "(mV)"};
    case Field::Highest: return {TextId::HighestVoltage, "最高电压(mV)", "(mV)"};
    case Field::Ambient: return {TextId::ColumnAmbient, "环境(℃)", "(℃)"};
    case Field::Fet: return {0, "FET(℃)", ""};
    case Field::DeviceCode: return {TextId::DeviceCode, "设备编码", ""};
    case Field::Temperature:
    case Field::Cell: break;
    }
    return {0, "", ""};
}

int leadCount(Kind kind) { return kind == Kind::Alarm ? int(AlarmLead.size()) : int(DataLead.size()); }

// The column's field; nothing (Number at index -1) outside the table.
RColumn columnOf(Kind kind, int column)
{
    const int lead = leadCount(kind);
    if (column < 0 || column >= Count(kind))
        return {Field::Number, -1};
    if (column < lead)
        return {kind == Kind::Alarm ? AlarmLead[size_t(column)] : DataLead[size_t(column)], 0};
    if (column < lead + MaxTemperatures)
        return {Field::Temperature, column - lead};
    if (column < lead + MaxTemperatures + MaxCells)
        return {Field::Cell, column - lead - MaxTemperatures};
    return {Field::DeviceCode, 0};
}

QString fieldText(const RHistoryRecord &r, int rowNumber, const QString &deviceCode, RColumn column)
{
    int cell = 1;
    switch (column.What) {
    case Field::Number: return QString::number(rowNumber);
    case Field::PackNo: return QString::number(r.PackNo);
    case Field::Time: return DeviceTimeText(r.Time);
    case Field::Mode: return TDevInfo::WorkStateText(r.WorkState);
    case Field::Voltage: return r.Voltage.Format(3);
    case Field::Current: return r.Current.Format(3);
    case Field::Soc: return QString::number(r.SOC);
    case Field::AlarmNumber: return QString::number(r.AlarmCode);
    case Field::AlarmText: return TTextOper().GetAlarmText(r.AlarmCode);
    case Field::Lowest: {
        const quint16 mv = TDevInfo::MinNonZeroValue(r.CellVoltage, cell);
        return CellPairText(cell, mv);
    }
    case Field::Highest: {
        const quint16 mv = TDevInfo::MaxValue(r.CellVoltage, cell);
        return CellPairText(cell, mv);
    }
    case Field::Ambient: return r.AmbientTemperature.Format(1);
    case Field::Fet: return r.FetTemperature.Format(1);
    case Field::Temperature: return r.Temperature[size_t(column.Index)].Format(1);
    case Field::Cell: return QString::number(r.CellVoltage[size_t(column.Index)]);
    case Field::DeviceCode: return deviceCode;
    }
    return {};
}

} // namespace

int Count(Kind kind) { return kind == Kind::Alarm ? AlarmCount : DataCount; }

QString DefaultHeader(Kind kind, int column)
{
    const RColumn c = columnOf(kind, column);
    if (c.Index < 0)
        return {};
    switch (c.What) {
    case Field::Temperature: return QStringLiteral("T%1(℃)").arg(c.Index + 1);
    case Field::Cell: return QStringLiteral("V%1(mV)").arg(c.Index + 1, 2, 10, QLatin1Char('0'));
    default: return QString::fromUtf8(lookOf(c.What).Design);
    }
}

QString Header(Kind kind, int column)
{
    const RColumn c = columnOf(kind, column);
    const RLook look = lookOf(c.What);
    if (c.Index < 0 || look.TextId == 0 || c.What == Field::Temperature || c.What == Field::Cell)
        return DefaultHeader(kind, column);
    const QString text = TTextOper().GetText(look.TextId);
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
    const RColumn c = columnOf(kind, column);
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
        texts << fieldText(record, rowNumber, deviceCode, columnOf(kind, c));
    return texts;
}

QString CellPairText(int cell, quint16 millivolts)
{
    return QStringLiteral("%1->%2").arg(cell, 2, 10, QLatin1Char('0')).arg(millivolts);
}

} // namespace HistoryColumns
