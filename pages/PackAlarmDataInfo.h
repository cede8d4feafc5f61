#pragma once
// TFramePackAlarmDataInfo: the stored alarm record page (main tab AlarmRecords). It
// fetches the controller's alarm records into a 318-column table with the
// alarm number and its text; see TFrameHistory for the fetch and the
// operations the window calls.

#include "model/MainTab.h"
#include "pages/HistoryFrame.h"

class TFramePackAlarmDataInfo : public TFrameHistory
{
    Q_OBJECT

public:
    static constexpr EMainTab Tab = EMainTab::AlarmRecords;

    explicit TFramePackAlarmDataInfo(TSession &session, QWidget *parent = nullptr);

protected:
    RHistoryRecord EmptyRecord() const override;
};
