#pragma once
// TFramePackAlarm: the alarm and status panel of the live monitor. Three
// groups of check boxes show the flag bytes of the pack's alarm state: the
// system state (ticked only), the alarms (teal when set) and the protections
// (red when set). The boxes are indicators; the user cannot tick them.

#include "core/UPSDef.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QGroupBox;

class TFramePackAlarm : public QWidget
{
    Q_OBJECT
public:
    inline static const QColor AlarmColour{0x00, 0x80, 0x80};
    inline static const QColor ProtectColour{0xFF, 0x00, 0x00};
    inline static const QColor ClearColour{0x00, 0x00, 0x00};

    explicit TFramePackAlarm(QWidget *parent = nullptr);

    // Group and box captions in the current language.
    void ApplyTexts();
    // Every box from its bit of the record's flag bytes, in its group's style.
    void ShowFlags(const RPackAlarm &alarm);
    // Greys every caption (ticks stay) while the flags shown are not live,
    // as the value panels grey their texts.
    void SetStale(bool stale);
    bool IsStale() const { return Stale; }

    // The box showing a flag (nullptr for a flag the panel does not show).
    QCheckBox *Box(StatusFlag flag) const;
    // Colour of a box's caption.
    static QColor CaptionColour(const QCheckBox &box);
    QList<QGroupBox *> Groups() const { return {SystemGroup, AlarmGroup, ProtectGroup}; }

private:
    struct Indicator
    {
        const StatusFlagInfo *Info;
        FlagStyle Style;
        QCheckBox *Box;
    };
    QGroupBox *AddGroup(const QString &caption, int top, int height);
    void AddBox(QGroupBox *group, StatusFlag flag, FlagStyle style, int column, int row);
    static void SetCaptionColour(QCheckBox &box, const QColor &colour);
    static void SetCaption(QCheckBox &box, const QString &caption);

    QGroupBox *SystemGroup;
    QGroupBox *AlarmGroup;
    QGroupBox *ProtectGroup;
    std::vector<Indicator> Indicators;
    RPackAlarm Shown;
    bool Stale = false;
};
