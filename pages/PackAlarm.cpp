/*
 * Lays out status-flag check boxes in three stacked groups at fixed positions, and repaints their
 * ticks and caption colours from each alarm record. The constructor builds one Indicator for each
 * placement whose flag StatusFlags lists; the Indicator points at that flag's entry. It then sorts
 * the indicators by that pointer, which orders them by their place in the one table. ShowFlags
 * walks the indicators and stores the record, so SetStale can repaint from it. Captions are cut to
 * the box width and carry the full text as a tool tip.
 */
#include "pages/PackAlarm.h"

#include "model/TextIds.h"
#include "model/TextOper.h"
#include "widgets/LiveGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int PanelWidth = 600;
constexpr int BoxWidth = 148; // the column pitch less a small gap: captions show whole
constexpr int BoxHeight = 20;
// Columns are 150 apart, leaving a gap of 2 after each 148-wide box. Rows step by the box height
// of 20.
constexpr std::array ColumnLefts{4, 154, 304, 454};
constexpr std::array RowTops{18, 38, 58, 78, 98};

// Where a flag's box sits: column and row from 1.
struct Placement
{
    StatusFlag Flag;
    int Column;
    int Row;
};

// Column and row of each flag's box. AddBox turns them into positions in ColumnLefts and RowTops,
// so columns go up to 4 and rows up to 5.
constexpr std::array SystemBoxes{
    Placement{Flag::CfetOn, 1, 1},   Placement{Flag::DfetOn, 1, 2},      Placement{Flag::FullyCharged, 1, 3},
    Placement{Flag::Charging, 2, 1}, Placement{Flag::Discharging, 2, 2}, Placement{Flag::Precharge, 2, 3},
    Placement{Flag::Heating, 3, 1},  Placement{Flag::Cooling, 3, 2},     Placement{Flag::Buzzer, 3, 3},
    Placement{Flag::AcInput, 4, 1},
};

constexpr std::array AlarmBoxes{
    Placement{Flag::PackUnderVoltageAlarm, 1, 1},
    Placement{Flag::PackOverVoltageAlarm, 1, 2},
    Placement{Flag::CellLowTempAlarm, 1, 3},
    Placement{Flag::CellHighTempAlarm, 1, 4},
    Placement{Flag::SocLowAlarm, 1, 5},
    Placement{Flag::CellUnderVoltageAlarm, 2, 1},
    Placement{Flag::CellOverVoltageAlarm, 2, 2},
    Placement{Flag::AmbientLowTempAlarm, 2, 3},
    Placement{Flag::AmbientHighTempAlarm, 2, 4},
    Placement{Flag::ChargeOverCurrentAlarm, 2, 5},
    Placement{Flag::ChargeLowTempAlarm, 3, 1},
    Placement{Flag::ChargeHighTempAlarm, 3, 2},
    Placement{Flag::MosLowTempAlarm, 3, 3},
    Placement{Flag::MosHighTempAlarm, 3, 4},
    Placement{Flag::DischargeOverCurrentAlarm1, 3, 5},
    Placement{Flag::DischargeLowTempAlarm, 4, 1},
    Placement{Flag::DischargeHighTempAlarm, 4, 2},
    Placement{Flag::CfetFaultAlarm, 4, 3},
    Placement{Flag::DfetFaultAlarm, 4, 4},
};

constexpr std::array ProtectBoxes{
    Placement{Flag::PackUnderVoltageProtect, 1, 1},      Placement{Flag::PackOverVoltageProtect, 1, 2},
    Placement{Flag::ChargeOverCurrentProtect, 1, 3},     Placement{Flag::ShortCircuitProtect, 1, 4},
    Placement{Flag::ReverseChargeProtect, 1, 5},         Placement{Flag::CellUnderVoltageProtect, 2, 1},
    Placement{Flag::CellOverVoltageProtect, 2, 2},       Placement{Flag::AmbientLowTempProtect, 2, 3},
    Placement{Flag::AmbientHighTempProtect, 2, 4},       Placement{Flag::ChargeLowTempProtect, 3, 1},
    Placement{Flag::ChargeHighTempProtect, 3, 2},        Placement{Flag::MosLowTempProtect, 3, 3},
    Placement{Flag::MosHighTempProtect, 3, 4},           Placement{Flag::DischargeLowTempProtect, 4, 1},
    Placement{Flag::DischargeHighTempProtect, 4, 2},     Placement{Flag::DischargeOverCurrentProtect1, 4, 3},
    Placement{Flag::DischargeOverCurrentProtect2, 4, 4},
};

const StatusFlagInfo *infoOf(StatusFlag flag)
{
    // Linear search of the flag table. A null result makes AddBox skip the flag, so the panel
    // shows only flags the table lists.
    const auto it = std::find_if(StatusFlags.begin(), StatusFlags.end(),
                                 [flag](const StatusFlagInfo &f) { return f.Flag == flag; });
    return it == StatusFlags.end() ? nullptr : &*it;
}

} // namespace

TFramePackAlarm::TFramePackAlarm(QWidget *parent) : QWidget(parent)
{
    setMinimumWidth(PanelWidth);
    // The groups stack without gaps at 0–85, 85–210 and 210–335. The two lower groups are tall
    // enough for five rows of boxes, the last ending at 118.
    SystemGroup = AddGroup(QStringLiteral("系统状态"), 0, 85);
    AlarmGroup = AddGroup(QStringLiteral("报警状态"), 85, 125);
    ProtectGroup = AddGroup(QStringLiteral("保护状态"), 210, 125);
    for (const Placement &p : SystemBoxes)
        AddBox(SystemGroup, p.Flag, FlagStyle::State, p.Column, p.Row);
    for (const Placement &p : AlarmBoxes)
        AddBox(AlarmGroup, p.Flag, FlagStyle::Alarm, p.Column, p.Row);
    for (const Placement &p : ProtectBoxes)
        AddBox(ProtectGroup, p.Flag, FlagStyle::Protection, p.Column, p.Row);
    // Boxes are updated in the order of the flag bytes and bits.
    std::sort(Indicators.begin(), Indicators.end(),
              [](const Indicator &a, const Indicator &b) { return a.Info < b.Info; });
    // Disabled as a whole: the boxes take no input, their captions keep their colours.
    for (QGroupBox *group : Groups())
        group->setEnabled(false);
}

QGroupBox *TFramePackAlarm::AddGroup(const QString &caption, int top, int height)
{
    // Parented to the panel, which deletes the group and, through it, its boxes.
    auto *group = new QGroupBox(caption, this);
    group->setGeometry(0, top, PanelWidth, height);
    return group;
}

void TFramePackAlarm::AddBox(QGroupBox *group, StatusFlag flag, FlagStyle style, int column, int row)
{
    const StatusFlagInfo *info = infoOf(flag);
    if (!info)
        return;
    auto *box = new QCheckBox(group);
    // Placement counts from 1, hence the −1. The geometry is relative to the group box.
    box->setGeometry(ColumnLefts[column - 1], RowTops[row - 1], BoxWidth, BoxHeight);
    box->setFocusPolicy(Qt::NoFocus);
    // The box starts with the flag table's own caption in ClearColour until ApplyTexts and
    // ShowFlags run.
    SetCaption(*box, info->Caption.toString());
    SetCaptionColour(*box, ClearColour);
    Indicators.push_back({info, style, box});
}

void TFramePackAlarm::ApplyTexts()
{
    const TTextOper texts;
    SystemGroup->setTitle(texts.GetText(TextId::GroupSystemState));
    AlarmGroup->setTitle(texts.GetText(TextId::GroupAlarmState));
    ProtectGroup->setTitle(texts.GetText(TextId::GroupProtectState));
    for (const Indicator &i : Indicators)
        SetCaption(*i.Box, texts.GetText(quint16(i.Info->TextId)));
}

void TFramePackAlarm::SetCaption(QCheckBox &box, const QString &caption)
{
    // Captions longer than the box (some languages) end in "…"; the whole
    // caption shows as the box's tool tip.
    const QStyle *style = box.style();
    // Width left for the text after the tick mark and its spacing, less 2 for a margin. For
    // example, with a 13-wide indicator and a spacing of 6: 148 − 13 − 6 − 2 = 127.
    const int room = BoxWidth - style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box)
        - style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &box) - 2;
    box.setText(box.fontMetrics().elidedText(caption, Qt::ElideRight, room));
    box.setToolTip(caption);
}

void TFramePackAlarm::SetStale(bool stale)
{
    // Repaints only on a change. The redraw reuses the stored record, so no new read is needed.
    if (stale == Stale)
        return;
    Stale = stale;
    ShowFlags(Shown);
}

void TFramePackAlarm::ShowFlags(const RPackAlarm &alarm)
{
    // Stored so that SetStale can repaint without a new record.
    Shown = alarm;
    for (const Indicator &i : Indicators) {
        const bool set = i.Info->Flag.In(alarm.Status);
        i.Box->setChecked(set);
        QColor colour = ClearColour;
        // Stale grey wins over every style. Otherwise a set alarm gets AlarmColour and a set
        // protection ProtectColour, while system-state boxes and clear flags keep ClearColour.
        if (Stale)
            colour = LiveGrid::StaleColour;
        else if (set && i.Style == FlagStyle::Alarm)
            colour = AlarmColour;
        else if (set && i.Style == FlagStyle::Protection)
            colour = ProtectColour;
        SetCaptionColour(*i.Box, colour);
    }
}

QCheckBox *TFramePackAlarm::Box(StatusFlag flag) const
{
    for (const Indicator &i : Indicators)
        if (i.Info->Flag == flag)
            return i.Box;
    return nullptr;
}

QColor TFramePackAlarm::CaptionColour(const QCheckBox &box)
{
    // The Disabled group is read because the groups, and so their boxes, are disabled.
    return box.palette().color(QPalette::Disabled, QPalette::WindowText);
}

void TFramePackAlarm::SetCaptionColour(QCheckBox &box, const QColor &colour)
{
    // Skips a redundant setPalette. The attribute check makes the first call set the palette even
    // when the inherited colour already matches.
    if (box.palette().color(QPalette::Disabled, QPalette::WindowText) == colour && box.testAttribute(Qt::WA_SetPalette))
        return;
    QPalette palette = box.palette();
    // All three colour groups and all three text roles get the colour, so it shows in whichever
    // state the style paints.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    box.setPalette(palette);
}
