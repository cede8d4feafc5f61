/*
 * Provides the model and frame for a ten-row live grid with four columns: caption, value, unit and
 * state. TPackInfoModel builds each cell from its stored captions and the last analog and alarm
 * records. Values and states stay empty until SetValues sets HasValues, and each setter calls
 * Refresh so the view redraws. TFramePackInfo owns one model and sets up its table view through
 * LiveGrid. It fits the column widths by measuring two scratch models, one filled with the widest
 * values and one with the current-language captions. ApplyTexts swaps the captions and refits.
 */
#include "pages/PackInfo.h"

#include "model/DevInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/WidestValues.h"

#include <QTableView>

namespace {

// Alignment of each of the four columns, in column order.
constexpr std::array Columns{LiveGrid::Align::Right, LiveGrid::Align::Right, LiveGrid::Align::Centre,
                             LiveGrid::Align::Centre};
// Minimum widths in pixels per column; fitting only widens beyond these.
constexpr std::array Widths{110, 60, 35, 30};

// Caption text ids by row; 0 keeps the default ("SOC", "SOH").
constexpr std::array<quint16, TPackInfoModel::Rows> CaptionIds{TextId::PackVoltage,
                                                               TextId::PackCurrent,
                                                               0,
                                                               0,
                                                               TextId::RemainCapacity,
                                                               TextId::FullCapacity,
                                                               TextId::ChargeCycles,
                                                               TextId::OutsideVoltage,
                                                               TextId::PositiveInsulation,
                                                               TextId::NegativeInsulation};

// Unit per row; the cycle-count row (6) has none, so its unit cell is empty.
const std::array<QString, TPackInfoModel::Rows> Units{
    QStringLiteral("V"),  QStringLiteral("A"), QStringLiteral("%"), QStringLiteral("%"),  QStringLiteral("Ah"),
    QStringLiteral("Ah"), QString(),           QStringLiteral("V"), QStringLiteral("kΩ"), QStringLiteral("kΩ")};

// Ohms shown as kilo-ohms with one decimal.
QString kiloOhms(float ohms) { return Decimal4::FromDouble(double(ohms) / 1000.0).Format(1); }

} // namespace

// Used as the initial captions, restored by Reset, and kept for rows whose caption id is 0.
const std::array<QString, TPackInfoModel::Rows> TPackInfoModel::DefaultCaptions{
    QStringLiteral("总电压"),   QStringLiteral("总电流"),   QStringLiteral("SOC"),      QStringLiteral("SOH"),
    QStringLiteral("剩余容量"), QStringLiteral("满充容量"), QStringLiteral("充放循环"), QStringLiteral("包外电压"),
    QStringLiteral("正极绝缘"), QStringLiteral("负极绝缘")};

TPackInfoModel::TPackInfoModel(QObject *parent) : TLiveGridModel(Rows, Columns, parent), Captions(DefaultCaptions) { }

QString TPackInfoModel::CellText(int row, int column) const
{
    // Captions and units are always shown; values and states only after the first SetValues.
    switch (column) {
    case 0: return Captions[row];
    case 1: return HasValues ? ValueText(row) : QString();
    case 2: return Units[row];
    case 3: return HasValues ? StateText(row) : QString();
    default: return {};
    }
}

QString TPackInfoModel::ValueText(int row) const
{
    switch (row) {
    // Decimal quantities show three decimals; SOC, SOH and cycles are shown as plain integers.
    case 0: return Analog.Voltage.Format(3);
    case 1: return Analog.Current.Format(3);
    case 2: return QString::number(Analog.SOC);
    case 3: return QString::number(Analog.SOH);
    case 4: return Analog.RemainCapacity.Format(3);
    case 5: return Analog.FullCapacity.Format(3);
    case 6: return QString::number(Analog.CycleCount);
    case 7: return Analog.OutsideVoltage.Format(3);
    // Example: 1250000 ohms is shown as 1250.0.
    case 8: return kiloOhms(Analog.PositiveInsulation);
    case 9: return kiloOhms(Analog.NegativeInsulation);
    default: return {};
    }
}

QString TPackInfoModel::StateText(int row) const
{
    // Only the voltage and current rows have a state; every other row's state cell stays empty.
    if (row == 0)
        return TDevInfo::StateText(Alarm.VoltageState);
    // While the pack discharges (negative current) the current's state stays empty.
    if (row == 1 && Analog.Current >= Decimal4())
        return TDevInfo::StateText(Alarm.CurrentState);
    return {};
}

void TPackInfoModel::Reset()
{
    // Reset also restores the default captions, undoing an earlier ApplyTexts until it is called
    // again.
    Captions = DefaultCaptions;
    HasValues = false;
    Refresh();
}

void TPackInfoModel::SetCaptions(const std::array<QString, Rows> &captions)
{
    Captions = captions;
    Refresh();
}

void TPackInfoModel::SetValues(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    Analog = analog;
    Alarm = alarm;
    HasValues = true;
    Refresh();
}

TFramePackInfo::TFramePackInfo(QWidget *parent) : QWidget(parent), View(new QTableView(this))
{
    // The view shows the frame's own Values model, with the design widths.
    LiveGrid::SetUp(*View, Values, Widths);
    View->setEnabled(false); // the grid takes no input
    // Ten rows fit the frame: no scroll bars.
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FitColumns();
}

// Wide enough for the widest value and for the captions of the design and
// of the current language.
void TFramePackInfo::FitColumns()
{
    // Scratch models used only for measuring; the widest values are those of pack 1.
    TPackInfoModel design;
    design.SetValues(WidestValues::Analog(1), WidestValues::Alarm(1));
    // This model has no values, so it contributes only the captions of the current language.
    TPackInfoModel current;
    current.SetCaptions(CurrentCaptions());
    LiveGrid::FitColumns(*View, {&design, &current}, Widths);
}

std::array<QString, TPackInfoModel::Rows> TFramePackInfo::CurrentCaptions()
{
    const TTextOper texts;
    std::array<QString, TPackInfoModel::Rows> captions = TPackInfoModel::DefaultCaptions;
    for (int row = 0; row < TPackInfoModel::Rows; ++row)
        if (CaptionIds[row] != 0)
            captions[row] = texts.GetText(CaptionIds[row]);
    return captions;
}

void TFramePackInfo::ResetGrid() { Values.Reset(); }

void TFramePackInfo::ApplyTexts()
{
    // The widths are refitted because translated captions may be wider than the previous ones.
    Values.SetCaptions(CurrentCaptions());
    FitColumns();
}

void TFramePackInfo::ShowValues(const RPackAnalog &analog, const RPackAlarm &alarm) { Values.SetValues(analog, alarm); }
