/*
 * Holds events in a deque, newest first, and formats each cell when a view asks, so ApplyTexts
 * only tells views to read again. Add inserts at row 0 and trims the tail to MaxEvents, sending
 * matching insert and remove notices.
 */
#include "widgets/EventTableModel.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QColor>

TEventTableModel::TEventTableModel(QObject *parent) : QAbstractTableModel(parent) { }

void TEventTableModel::Add(const std::vector<RPackEvent> &events)
{
    if (events.empty())
        return;
    // Only the newest MaxEvents of a batch can survive. For example, 12000 events give count
    // 10000, and the oldest 2000 are never inserted.
    const int count = int(std::min<size_t>(events.size(), MaxEvents));
    beginInsertRows({}, 0, count - 1);
    // Walking oldest to newest and pushing each event to the front leaves the newest at row 0.
    for (auto it = events.end() - count; it != events.end(); ++it)
        Events.push_front(*it);
    endInsertRows();
    // Trims after inserting. For example, 9990 kept plus 20 new gives 10010, so rows 10000..10009
    // are removed.
    if (Events.size() > size_t(MaxEvents)) {
        beginRemoveRows({}, MaxEvents, int(Events.size()) - 1);
        Events.resize(MaxEvents);
        endRemoveRows();
    }
}

void TEventTableModel::Clear()
{
    beginResetModel();
    Events.clear();
    endResetModel();
}

void TEventTableModel::ApplyTexts()
{
    // Nothing is cached, so views just read headers and cells again in the new language.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!Events.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int TEventTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(Events.size()); }

int TEventTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TEventTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RPackEvent &e = Events[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColumnTime: return e.Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // The pack number is padded to two digits: 3 gives "03".
        case ColumnPack: return QStringLiteral("%1").arg(e.PackNo, 2, 10, QLatin1Char('0'));
        case ColumnItem: return PackEvents::ItemText(e);
        case ColumnChange: return PackEvents::ChangeText(e);
        default: return {};
        }
    }
    // Only the item and change columns are coloured; the State style returns no colour, leaving
    // the view's default.
    if (role == Qt::ForegroundRole && index.column() >= ColumnItem) {
        switch (PackEvents::StyleOf(e)) {
        case FlagStyle::Alarm: return QColor::fromRgb(FlagColour::Alarm);
        case FlagStyle::Protection: return QColor::fromRgb(FlagColour::Protect);
        case FlagStyle::State: return {};
        }
    }
    return {};
}

QVariant TEventTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const TTextOper texts;
    switch (section) {
    case ColumnTime: return texts.GetText(TextId::ColumnTime);
    case ColumnPack: return QStringLiteral("PackNo");
    case ColumnItem: return texts.GetText(TextId::EventItemColumn);
    case ColumnChange:
        return texts.GetText(TextId::EventOldColumn) + QStringLiteral(" → ") + texts.GetText(TextId::EventNewColumn);
    default: return {};
    }
}
