#pragma once
// TFramePackWorkDataInfo: the stored data record page (main tab DataRecords). It
// fetches the controller's periodic data records into a 316-column table;
// see TFrameHistory for the fetch and the operations the window calls.

#include "model/MainTab.h"
#include "pages/HistoryFrame.h"

class TFramePackWorkDataInfo : public TFrameHistory
{
    Q_OBJECT

public:
    static constexpr EMainTab Tab = EMainTab::DataRecords;

    explicit TFramePackWorkDataInfo(TSession &session, QWidget *parent = nullptr);

protected:
    RHistoryRecord EmptyRecord() const override;
};
