#include "pages/HistoryTable.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/DeviceTimeText.h"

#include <array>

namespace {

// The columns before the temperature sensors.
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

int leadCount(THistoryKind kind) { return kind == THistoryKind::Alarm ? int(AlarmLead.size()) : int(DataLead.size()); }

struct RFieldLook
{
    const char *Design; // simplified-Chinese design header
    quint16 TextId;     // 0: the design header stays
    const char *Suffix; // appended to the language text
    int Width;
};

RFieldLook lookOf(THistoryField field)
{
    switch (field) {
    case THistoryField::Number: return {"序号", TextId::ColumnNumber, "", 40};
    case THistoryField::PackNo: return {"PackNo", 0, "", 50};
    case THistoryField::Time: return {"时间", TextId::ColumnTime, "", 120};
    case THistoryField::Mode: return {"模式", TextId::ColumnMode, "", 60};
    case THistoryField::Voltage: return {"电压(V)", TextId::ColumnVoltage, "(V)", 60};
    case THistoryField::Current: return {"电流(A)", TextId::ColumnCurrent, "(A)", 60};
    case THistoryField::Soc: return {"SOC(%)", 0, "", 50};
    case THistoryField::AlarmNumber: return {"告警号", TextId::ColumnAlarmNumber, "", 50};
    case THistoryField::AlarmText: return {"告警信息", TextId::ColumnAlarmText, "", 250};
    case THistoryField::Lowest: return {"最低电压(mV)", TextId::LowestVoltage, "(mV)", 75};
    case THistoryField::Highest: return {"最高电压(mV)", TextId::HighestVoltage, "(mV)", 75};
    case THistoryField::Ambient: return {"环境(℃)", TextId::ColumnAmbient, "(℃)", 50};
    case THistoryField::Fet: return {"FET(℃)", 0, "", 50};
    case THistoryField::Temperature: return {"", 0, "", 40};
    case THistoryField::Cell: return {"", 0, "", 50};
    case THistoryField::DeviceCode: return {"设备编码", TextId::DeviceCode, "", 200};
    }
    return {"", 0, "", 50};
}

QString designHeader(RHistoryColumn column)
{
    switch (column.Field) {
    case THistoryField::Temperature: return QStringLiteral("T%1(℃)").arg(column.Index + 1);
    case THistoryField::Cell: return QStringLiteral("V%1(mV)").arg(column.Index + 1, 2, 10, QLatin1Char('0'));
    default: return QString::fromUtf8(lookOf(column.Field).Design);
    }
}

} // namespace

QColor GridRowColour(int dataRow)
{
    // Data row 0 is grid row 1 (odd): pale blue; the next one pale yellow.
    return dataRow % 2 == 0 ? QColor(223, 235, 255) : QColor(249, 255, 225);
}

THistoryTableModel::THistoryTableModel(THistoryKind kind, QObject *parent)
    : QAbstractTableModel(parent), TableKind(kind)
{
    SetDesignHeaders();
}

int THistoryTableModel::ColumnCountOf(THistoryKind kind) { return leadCount(kind) + MaxTemperatures + MaxCells + 1; }

RHistoryColumn THistoryTableModel::ColumnOf(THistoryKind kind, int column)
{
    const int lead = leadCount(kind);
    if (column < 0)
        return {};
    if (column < lead)
        return {kind == THistoryKind::Alarm ? AlarmLead[std::size_t(column)] : DataLead[std::size_t(column)], 0};
    if (column < lead + MaxTemperatures)
        return {THistoryField::Temperature, column - lead};
    if (column < lead + MaxTemperatures + MaxCells)
        return {THistoryField::Cell, column - lead - MaxTemperatures};
    return {THistoryField::DeviceCode, 0};
}

int THistoryTableModel::ColumnWidth(THistoryKind kind, int column)
{
    return lookOf(ColumnOf(kind, column).Field).Width;
}

QString THistoryTableModel::CellPairText(int cellNumber, quint16 millivolts)
{
    return QStringLiteral("%1->%2").arg(cellNumber, 2, 10, QLatin1Char('0')).arg(millivolts);
}

void THistoryTableModel::Clear()
{
    // Rows go by removal rather than a model reset, so the views keep their
    // column widths.
    if (Records.size() > 1) {
        beginRemoveRows({}, 1, int(Records.size()) - 1);
        Records.resize(1);
        endRemoveRows();
    }
    if (!Records.empty()) {
        Records.clear();
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
    }
    Records.shrink_to_fit();
}

void THistoryTableModel::AddRecord(const RHistoryRecord &record)
{
    if (Records.empty()) {
        // The first record fills the empty row the table already shows.
        Records.push_back(record);
        emit dataChanged(index(0, 0), index(0, columnCount() - 1));
        return;
    }
    const int row = int(Records.size());
    beginInsertRows({}, row, row);
    Records.push_back(record);
    endInsertRows();
}

void THistoryTableModel::SetDeviceCode(const QString &code)
{
    Code = code;
    if (!Records.empty()) {
        const int last = columnCount() - 1;
        emit dataChanged(index(0, last), index(rowCount() - 1, last));
    }
}

void THistoryTableModel::SetDesignHeaders()
{
    const int count = ColumnCountOf(TableKind);
    Headers.clear();
    Headers.reserve(count);
    for (int c = 0; c < count; ++c)
        Headers << designHeader(ColumnOf(TableKind, c));
    emit headerDataChanged(Qt::Horizontal, 0, count - 1);
}

void THistoryTableModel::ApplyTexts()
{
    const TTextOper texts;
    for (int c = 0; c < Headers.size(); ++c) {
        const RFieldLook look = lookOf(ColumnOf(TableKind, c).Field);
        if (look.TextId != 0)
            Headers[c] = texts.GetText(look.TextId) + QString::fromUtf8(look.Suffix);
    }
    emit headerDataChanged(Qt::Horizontal, 0, int(Headers.size()) - 1);
}

QString THistoryTableModel::CellText(int row, int column) const
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= columnCount())
        return {};
    return FieldText(Records[std::size_t(row)], row, ColumnOf(TableKind, column));
}

QString THistoryTableModel::FieldText(const RHistoryRecord &r, int row, RHistoryColumn column) const
{
    int cell = 1;
    switch (column.Field) {
    case THistoryField::Number: return QString::number(row + 1);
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
    case THistoryField::Temperature: return r.Temperature[std::size_t(column.Index)].Format(1);
    case THistoryField::Cell: return QString::number(r.CellVoltage[std::size_t(column.Index)]);
    case THistoryField::DeviceCode: return Code;
    }
    return {};
}

int THistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(1, RecordCount());
}

int THistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCountOf(TableKind);
}

QVariant THistoryTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: return CellText(index.row(), index.column());
    case Qt::BackgroundRole: return GridRowColour(index.row());
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
    }
}

QVariant THistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < Headers.size() ? QVariant(Headers.at(section)) : QVariant();
}
