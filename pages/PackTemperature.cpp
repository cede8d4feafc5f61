/*
 * Drives the pack's temperature grid. Each model row holds two sensors, one per half of the grid;
 * labels always show, while values and states appear only after SetValues. The frame sets up its
 * table over this model and sizes the columns from a separate model filled with the widest sample
 * values.
 */
#include "pages/PackTemperature.h"

#include "model/DevInfo.h"
#include "model/WidestValues.h"

#include <QTableView>

namespace {

using LiveGrid::Align;
constexpr std::array Columns{Align::Right, Align::Right, Align::Centre, Align::Right, Align::Right, Align::Centre};
constexpr std::array Widths{60, 45, 40, 60, 45, 40};

} // namespace

TPackTemperatureModel::TPackTemperatureModel(QObject *parent) : TLiveGridModel(Rows, Columns, parent) { }

QString TPackTemperatureModel::CellText(int row, int column) const
{
    // Columns 0..2 show sensor row + 1, columns 3..5 sensor row + 25.
    const int sensor = row + (column >= 3 ? Rows : 0);
    // Each half has three columns: label, temperature, state. For example, column 4 gives 4 % 3 =
    // 1, the temperature of sensor row + Rows; label "T01" comes from sensor 0.
    switch (column % 3) {
    case 0: return QStringLiteral("T%1").arg(sensor + 1, 2, 10, QLatin1Char('0'));
    case 1: return HasValues ? Temperature[sensor].Format(1) : QString();
    default: return HasValues ? TDevInfo::StateText(State[sensor]) : QString();
    }
}

void TPackTemperatureModel::Reset()
{
    // Only the flag is cleared, so the old arrays stay, but CellText returns empty value and state
    // cells.
    HasValues = false;
    Refresh();
}

void TPackTemperatureModel::SetValues(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    Temperature = analog.Temperature;
    State = alarm.TemperatureState;
    HasValues = true;
    Refresh();
}

TFramePackTemperature::TFramePackTemperature(QWidget *parent) : QWidget(parent), View(new QTableView(this))
{
    LiveGrid::SetUp(*View, Values, Widths);
    // This throwaway model is filled with the widest sample values, so the columns are sized for
    // them before any live value arrives.
    TPackTemperatureModel widest;
    widest.SetValues(WidestValues::Analog(1), WidestValues::Alarm(1));
    LiveGrid::FitColumns(*View, {&widest}, Widths);
}

void TFramePackTemperature::ResetGrid() { Values.Reset(); }

void TFramePackTemperature::ShowValues(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    Values.SetValues(analog, alarm);
}
