#pragma once
// TPackMonitorModel: the table behind the parallel monitor. One row per
// quantity of a live record (AnalogItems order), columns: row number,
// quantity, unit, then one column per pack. It keeps the last record shown
// for each pack and makes the cell texts when the view asks for them. A pack
// whose last analog read was not answered shows that in its column (text
// "无应答" on a grey column) instead of values.
//
// The horizontal header is the grid's fixed title row: "序号", "项目",
// "单位", "PackNo.01", "PackNo.02".

#include "core/UPSDef.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>
#include <optional>

class TPackMonitorModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int FixedColumns = 3;
    static constexpr int PackColumn(int pack) { return pack + FixedColumns - 1; }

    explicit TPackMonitorModel(QObject *parent = nullptr);

    // New layout for packCount pack columns (clamped to 1..MaxPacks); every
    // pack column empty; captions from the current language.
    void Reset(int packCount);
    // Captions of the title row and of the quantity column in the current language.
    void ApplyTexts();
    // Fills the column of record.PackNo, or empties it when the record holds
    // no cell voltages. A pack number without a column is ignored.
    void ShowPack(const RPackAnalog &record);
    // The same, with how the pack's last poll went: a silent pack's column
    // says that it did not answer.
    void ShowPack(const RPackAnalog &record, const RPackLink &link);
    bool IsSilent(int pack) const { return pack >= 1 && pack <= MaxPacks && Silent[size_t(pack - 1)]; }

    int PackColumns() const { return PackCountShown; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString CellText(int row, int column) const;

    int PackCountShown = 1;
    QStringList Header;                                     // one caption per column
    QStringList Names;                                      // quantity captions, one per row
    std::array<std::optional<RPackAnalog>, MaxPacks> Shown; // by pack number - 1
    std::array<bool, MaxPacks> Silent{};                    // by pack number - 1
    QString NoAnswerText;
};
