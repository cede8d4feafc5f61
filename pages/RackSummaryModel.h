#pragma once
// TRackSummaryModel: the table of the rack summary, one row per pack of the
// bus (packs 1..PackCount): pack, voltage, current, SOC, highest and lowest
// cell with their numbers, hottest sensor with its number, set alarms and
// protections, time of the last answer and the link state. Keeps one
// RRackRow per pack and makes the texts when the view asks for them.

#include "model/RackSummary.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>

class TRackSummaryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        Pack,
        Voltage,
        Current,
        Soc,
        Highest,
        Lowest,
        Hottest,
        Alarms,
        Protections,
        LastAnswer,
        Link,
        ColumnCount
    };

    explicit TRackSummaryModel(QObject *parent = nullptr);

    // One empty row per pack 1..packCount (clamped to 1..MaxPacks).
    void Reset(int packCount);
    // Column titles and state texts in the current language.
    void ApplyTexts();
    // Sets the row of the pack; a pack without a row is ignored.
    void ShowRow(const RRackRow &row);

    int Packs() const { return PackRows; }
    const RRackRow &RowOf(int pack) const { return Rows[size_t(pack - 1)]; }
    // Total current and pack voltage spread over the rows shown.
    RRackTotals Totals() const;
    // "Rack current 12.3 A   Pack voltage spread 0.4 V   Packs answering 15/16".
    QString TotalsText() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString CellText(const RRackRow &row, int column) const;
    QVariant CellColour(const RRackRow &row, int column) const;

    int PackRows = 1;
    std::array<RRackRow, MaxPacks> Rows{};
    QStringList Header;
    QString OkText, NotPolledText;
};
