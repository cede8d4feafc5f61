#pragma once
// The alarm events of the session, newest first, for the event table of the
// trends tab: time, pack, item, old → new, formatted on demand in the current
// language. Alarms are drawn teal and protections red, as on the alarm
// panel. The table keeps the newest MaxEvents; the events file keeps all.

#include "model/PackEvents.h"

#include <QAbstractTableModel>

#include <deque>

class TEventTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int MaxEvents = 10000;
    enum Column { ColumnTime, ColumnPack, ColumnItem, ColumnChange, ColumnCount };

    explicit TEventTableModel(QObject *parent = nullptr);

    // Adds events (oldest first, as they happened) at the top.
    void Add(const std::vector<RPackEvent> &events);
    void Clear();
    const RPackEvent &At(int row) const { return Events[size_t(row)]; }
    // Every event kept, oldest first (the service report's events).
    std::vector<RPackEvent> All() const { return {Events.rbegin(), Events.rend()}; }

    // The captions follow the language.
    void ApplyTexts();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::deque<RPackEvent> Events; // newest first
};
