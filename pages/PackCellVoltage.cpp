/*
 * Feeds the live cell-voltage grid. Row 0 holds the highest and lowest voltage with their cell
 * numbers, plus the balance captions. Each row below shows two cells side by side, each as label,
 * voltage, state and balance. The model keeps copies of the last record's arrays and derives every
 * text when asked. The frame owns a table view over the model and sizes its columns against
 * throwaway models filled with the widest values and with the current captions.
 */
#include "pages/PackCellVoltage.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/WidestValues.h"

#include <QTableView>

namespace {

using LiveGrid::Align;
constexpr std::array Columns{Align::Centre, Align::Centre, Align::Centre, Align::Centre,
                             Align::Centre, Align::Centre, Align::Centre, Align::Centre};
// One width per column, matching the eight alignments in Columns.
constexpr std::array Widths{90, 60, 30, 90, 90, 60, 30, 90};

const QString DefaultHighest = QStringLiteral("最高电压");
const QString DefaultLowest = QStringLiteral("最低电压");
const QString DefaultBalance = QStringLiteral("均衡");

// "V" and the cell number with at least two digits.
QString cellLabel(int cell) { return QStringLiteral("V%1").arg(cell, 2, 10, QLatin1Char('0')); }

} // namespace

TPackCellVoltageModel::TPackCellVoltageModel(QObject *parent)
    : TLiveGridModel(Rows, Columns, parent), HighestCaption(DefaultHighest), BalanceCaption(DefaultBalance),
      LowestCaption(DefaultLowest)
{ }

QString TPackCellVoltageModel::CellText(int row, int column) const
{
    if (row == 0)
        return HeaderText(column);
    // Columns 0..3 show cell row, columns 4..7 cell row + 128.
    const int cell = row + (column >= 4 ? Half : 0);
    // part is the position within a half. For example, row 3, column 5 gives cell 3 + Half with
    // part 1, which is its voltage.
    return CellColumnText(cell, column % 4);
}

QString TPackCellVoltageModel::HeaderText(int column) const
{
    switch (column) {
    case 0: return HighestCaption;
    // A zero highest voltage means no values yet, so the number and the cell label stay blank.
    case 1: return HighestVoltage != 0 ? QString::number(HighestVoltage) : QString();
    case 2: return HighestVoltage != 0 ? cellLabel(HighestNo) : QString();
    case 4: return LowestCaption;
    case 5: return LowestVoltage != 0 ? QString::number(LowestVoltage) : QString();
    case 6: return LowestVoltage != 0 ? cellLabel(LowestNo) : QString();
    default: return BalanceCaption; // columns 3 and 7
    }
}

QString TPackCellVoltageModel::CellColumnText(int cell, int part) const
{
    if (part == 0)
        return cellLabel(cell);
    if (!HasValues)
        return {};
    const int i = cell - 1;
    switch (part) {
    case 1: return QString::number(Voltage[i]);
    case 2: return TDevInfo::StateText(State[i]);
    default: return Balance[i] != 0 ? QStringLiteral("ON") : QStringLiteral("OFF");
    }
}

QColor TPackCellVoltageModel::CellColour(int row, int column) const
{
    // Only the voltage columns 1 and 5 of the cell rows are coloured.
    if (row == 0 || !HasValues || (column != 1 && column != 5))
        return LiveGrid::TextColour;
    const quint16 v = Voltage[row - 1 + (column == 5 ? Half : 0)];
    // A zero voltage is left plain, in line with the lowest value, which ignores zeros.
    if (v == 0)
        return LiveGrid::TextColour;
    if (v == LowestVoltage) // the lowest wins when every cell is equal
        return LowestColour;
    if (v == HighestVoltage)
        return HighestColour;
    return LiveGrid::TextColour;
}

void TPackCellVoltageModel::Reset()
{
    HighestCaption = DefaultHighest;
    BalanceCaption = DefaultBalance;
    LowestCaption = DefaultLowest;
    HasValues = false;
    HighestVoltage = LowestVoltage = 0;
    HighestNo = LowestNo = 0;
    Refresh();
}

void TPackCellVoltageModel::SetCaptions(const QString &highest, const QString &balance, const QString &lowest)
{
    HighestCaption = highest;
    BalanceCaption = balance;
    LowestCaption = lowest;
    Refresh();
}

void TPackCellVoltageModel::SetValues(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    Voltage = analog.CellVoltage;
    State = alarm.CellState;
    Balance = analog.CellBalance;
    // MaxValue and MinNonZeroValue also report which cell holds each extreme, through HighestNo
    // and LowestNo.
    HighestVoltage = TDevInfo::MaxValue(Voltage, HighestNo);
    LowestVoltage = TDevInfo::MinNonZeroValue(Voltage, LowestNo);
    // Set before Refresh, so the repaint sees the new values.
    HasValues = true;
    Refresh();
}

TFramePackCellVoltage::TFramePackCellVoltage(QWidget *parent) : QWidget(parent), View(new QTableView(this))
{
    LiveGrid::SetUp(*View, Values, Widths);
    FitColumns();
}

void TFramePackCellVoltage::ResetGrid() { Values.Reset(); }

void TFramePackCellVoltage::ApplyTexts()
{
    const TTextOper texts;
    Values.SetCaptions(texts.GetText(TextId::HighestVoltage), texts.GetText(TextId::Balance),
                       texts.GetText(TextId::LowestVoltage));
    // Translated captions can be wider than the design ones, so the columns are refitted.
    FitColumns();
}

// Wide enough for the widest values and for the captions of the design and
// of the current language.
void TFramePackCellVoltage::FitColumns()
{
    TPackCellVoltageModel design;
    // The widest values for pack 1 size the value columns. The second model holds only the current
    // captions, so each column fits the wider of the two.
    design.SetValues(WidestValues::Analog(1), WidestValues::Alarm(1));
    TPackCellVoltageModel current;
    const TTextOper texts;
    current.SetCaptions(texts.GetText(TextId::HighestVoltage), texts.GetText(TextId::Balance),
                        texts.GetText(TextId::LowestVoltage));
    LiveGrid::FitColumns(*View, {&design, &current}, Widths);
}

void TFramePackCellVoltage::ShowValues(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    Values.SetValues(analog, alarm);
}
