/*
 * Builds a grid of caption and value labels above a TCellBarChart and keeps the two in step.
 * ShowValues summarises the analog and alarm values into Shown, passes both to the chart and
 * refreshes every value label. ResetView does the same with an empty summary. ShowWarning alone
 * sets the spread value's colour and weight and the warning line; it runs after each change of
 * values, stale state, texts or limit. The limit box saves through LimitChanged, while
 * LoadSpreadLimit sets it with signals blocked so that loading writes nothing back.
 */
#include "widgets/CellOverview.h"

#include "widgets/CellBarChart.h"
#include "widgets/LiveGrid.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/Settings.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A text id and the caption used until ApplyTexts runs, or whenever that id gives empty text.
struct RItemCaption
{
    quint16 Id;
    const char16_t *Default;
};

// Indexed by Item, so the order here must follow the enum; Places uses the same indexing.
constexpr std::array<RItemCaption, TFrameCellOverview::ItemCount> ItemCaptions{{
    {TextId::HighestVoltage, u"最高电压"},
    {TextId::LowestVoltage, u"最低电压"},
    {TextId::CellSpread, u"压差"},
    {TextId::CellAverage, u"平均"},
    {TextId::HottestSensor, u"最高温度"},
    {TextId::ColdestSensor, u"最低温度"},
    {TextId::TemperatureSpread, u"温差"},
    {TextId::BalancingCells, u"均衡数"},
}};

// Each pair takes two grid columns, caption then value, so pair p sits in columns 2p and 2p+1, six
// columns in all.
constexpr int PairsPerRow = 3;
// Grid place (row, pair) of each item; the spread limit takes the last pair.
constexpr std::array<std::pair<int, int>, TFrameCellOverview::ItemCount> Places{{
    {0, 0},
    {0, 1},
    {0, 2}, // highest, lowest, spread
    {2, 0}, // average
    {1, 0},
    {1, 1},
    {1, 2}, // hottest, coldest, temperature spread
    {2, 1}, // balancing
}};

// Appends the letter and a number padded to two digits: value "3405 mV", letter V and n 7 give
// "3405 mV V07". A wider number is not cut, so 123 gives "V123".
QString numbered(const QString &value, QChar letter, int n)
{
    return QStringLiteral("%1 %2%3").arg(value, letter).arg(n, 2, 10, QLatin1Char('0'));
}

// Changes only the WindowText role of a copy of the label's palette, so other roles keep their
// values.
void setColour(QLabel &label, const QColor &colour)
{
    QPalette p = label.palette();
    p.setColor(QPalette::WindowText, colour);
    label.setPalette(p);
}

} // namespace

TFrameCellOverview::TFrameCellOverview(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    for (int i = 0; i < ItemCount; ++i) {
        // The default caption shows until ApplyTexts, at the end of the constructor, replaces it.
        Captions[i] = new QLabel(QString::fromUtf16(ItemCaptions[i].Default));
        Captions[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Values[i] = new QLabel;
        Values[i]->setMinimumWidth(70);
        grid->addWidget(Captions[i], Places[i].first, Places[i].second * 2);
        grid->addWidget(Values[i], Places[i].first, Places[i].second * 2 + 1);
    }
    // Needs every Captions and Values label created above.
    ApplyColours();

    LimitCaption = new QLabel(QStringLiteral("压差上限"));
    LimitCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SpreadLimitBox = new QSpinBox;
    // At 0, the minimum, the box shows the special value text that ApplyTexts sets, meaning off.
    SpreadLimitBox->setRange(0, MaxSpreadLimit);
    SpreadLimitBox->setSuffix(QStringLiteral(" mV"));
    SpreadLimitBox->setSingleStep(5);
    Warning = new QLabel;
    QFont bold = Warning->font();
    bold.setBold(true);
    Warning->setFont(bold);
    setColour(*Warning, WarningColour);
    grid->addWidget(LimitCaption, 2, 4);
    grid->addWidget(SpreadLimitBox, 2, 5);
    // The warning spans all six columns of row 3, under the average, balancing and limit row.
    grid->addWidget(Warning, 3, 0, 1, PairsPerRow * 2, Qt::AlignCenter);
    Warning->hide();
    // Only the value columns 1, 3 and 5 stretch, so captions keep their natural width.
    for (int c = 1; c < PairsPerRow * 2; c += 2)
        grid->setColumnStretch(c, 1);
    layout->addLayout(grid);

    Chart = new TCellBarChart;
    layout->addWidget(Chart, 1);
    // Connected after the box is set up, so no step above can trigger a save.
    connect(SpreadLimitBox, &QSpinBox::valueChanged, this, &TFrameCellOverview::LimitChanged);
    ApplyTexts();
    // Runs last because ShowSummary and ShowWarning need Chart, every value label, Warning and
    // SpreadLimitBox.
    ResetView();
}

void TFrameCellOverview::SetStale(bool stale)
{
    // An unchanged state returns early and repaints nothing.
    if (stale == Stale)
        return;
    Stale = stale;
    Chart->SetStale(stale);
    ApplyColours();
    // ApplyColours resets the spread value to the plain text colour, so ShowWarning must run after
    // it to put the red back when the limit is exceeded.
    ShowWarning();
}

// The captions carry the colours of what they name in the chart; values not
// live are grey, as in the value panels.
void TFrameCellOverview::ApplyColours()
{
    const QColor text = palette().color(QPalette::WindowText);
    for (int i = 0; i < ItemCount; ++i) {
        setColour(*Captions[i], Stale ? LiveGrid::StaleColour : text);
        setColour(*Values[i], Stale ? LiveGrid::StaleColour : text);
    }
    // When stale, every caption and value stays grey; otherwise four captions take the colours of
    // the marks they name in the chart.
    if (Stale)
        return;
    setColour(*Captions[Highest], TCellBarChart::HighestColour);
    setColour(*Captions[Lowest], TCellBarChart::LowestColour);
    setColour(*Captions[Average], TCellBarChart::AverageColour);
    setColour(*Captions[Balancing], TCellBarChart::BalanceColour);
}

void TFrameCellOverview::ApplyTexts()
{
    const TTextOper texts;
    for (int i = 0; i < ItemCount; ++i) {
        const QString text = texts.GetText(ItemCaptions[i].Id);
        // Falls back to the built-in caption when the text table has nothing for the id.
        Captions[i]->setText(text.isEmpty() ? QString::fromUtf16(ItemCaptions[i].Default) : text);
    }
    LimitCaption->setText(texts.GetText(TextId::SpreadLimit));
    SpreadLimitBox->setSpecialValueText(texts.GetText(TextId::EventOff));
    ShowWarning();
}

void TFrameCellOverview::ResetView()
{
    Shown = RCellSummary{};
    Chart->Clear();
    ShowSummary();
}

void TFrameCellOverview::ShowValues(const RPackAnalog &analog, const RPackAlarm &alarm)
{
    // Shown must be set before ShowSummary, which reads it through ValueText.
    Shown = SummariseCells(analog, alarm);
    Chart->ShowCells(analog, Shown);
    ShowSummary();
}

void TFrameCellOverview::ShowLevels(const RCellLevels &levels) { Chart->ShowLevels(levels); }

QString TFrameCellOverview::ValueText(int item) const
{
    const RCellSummary &s = Shown;
    const bool cells = s.HasCells();
    const bool sensors = s.HasSensors();
    switch (item) {
    case Highest: return cells ? numbered(QStringLiteral("%1 mV").arg(s.Highest), u'V', s.HighestCell) : QString();
    case Lowest: return cells ? numbered(QStringLiteral("%1 mV").arg(s.Lowest), u'V', s.LowestCell) : QString();
    case Spread: return cells ? QStringLiteral("%1 mV").arg(s.Spread) : QString();
    case Average: return cells ? QStringLiteral("%1 mV").arg(s.Average, 0, 'f', 1) : QString();
    case Hottest:
        return sensors ? numbered(s.Hottest.Format(1) + QStringLiteral(" ℃"), u'T', s.HottestSensor) : QString();
    case Coldest:
        return sensors ? numbered(s.Coldest.Format(1) + QStringLiteral(" ℃"), u'T', s.ColdestSensor) : QString();
    case TemperatureSpread: return sensors ? s.TemperatureSpread().Format(1) + QStringLiteral(" ℃") : QString();
    case Balancing: return cells ? QString::number(s.Balancing) : QString();
    default: return {};
    }
}

void TFrameCellOverview::ShowSummary()
{
    for (int i = 0; i < ItemCount; ++i)
        Values[i]->setText(ValueText(i));
    ShowWarning();
}

int TFrameCellOverview::SpreadLimit() const { return SpreadLimitBox->value(); }

void TFrameCellOverview::LoadSpreadLimit()
{
    // Blocking the signal stops valueChanged from reaching LimitChanged, which would save the
    // value just read; ShowWarning is therefore called by hand.
    const QSignalBlocker blocker(SpreadLimitBox);
    // Without a settings file the limit is 0 (off). The box clamps a stored value to
    // 0..MaxSpreadLimit.
    SpreadLimitBox->setValue(SettingsFile.isEmpty() ? 0 : int(RSettings::Read(SettingsFile).SpreadLimit));
    ShowWarning();
}

void TFrameCellOverview::ShowLimitControl(bool shown)
{
    // Only the caption and the box hide; the spread colour and the warning still follow
    // SpreadLimit().
    LimitCaption->setVisible(shown);
    SpreadLimitBox->setVisible(shown);
}

void TFrameCellOverview::SetSpreadLimit(int mv)
{
    // setValue emits valueChanged only when the value differs, so setting the current value saves
    // nothing.
    SpreadLimitBox->setValue(mv); // saves through LimitChanged
}

void TFrameCellOverview::LimitChanged(int mv)
{
    // Without a settings file the new limit is not kept, but the warning still follows it.
    if (!SettingsFile.isEmpty()) {
        RSettings settings;
        settings.SpreadLimit = mv;
        settings.Save(SettingsFile, RSettings::EKey::SpreadLimit);
    }
    ShowWarning();
}

bool TFrameCellOverview::SpreadWarningShown() const { return SpreadExceeded(Shown, SpreadLimit()); }

void TFrameCellOverview::ShowWarning()
{
    // Whether the spread is over the limit is decided by SpreadExceeded from Shown and the box
    // value.
    const bool exceeded = SpreadWarningShown();
    // Stale grey takes precedence over the warning red; the bold weight still follows exceeded.
    setColour(*Values[Spread],
              Stale          ? LiveGrid::StaleColour
                  : exceeded ? WarningColour
                             : palette().color(QPalette::WindowText));
    QFont f = Values[Spread]->font();
    f.setBold(exceeded);
    Values[Spread]->setFont(f);
    setColour(*Warning, Stale ? LiveGrid::StaleColour : WarningColour);
    // When the limit is not exceeded the text is cleared as well as hidden.
    Warning->setText(exceeded ? TTextOper().GetText(TextId::SpreadWarning) : QString());
    Warning->setVisible(exceeded);
}
