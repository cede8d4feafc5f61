#pragma once
// TFramePackWorkDataInfo: the stored data record page (main tab 5). It
// fetches the controller's periodic data records into a 316-column table;
// see TFrameHistory for the fetch and the operations the window calls.

#include "pages/HistoryFrame.h"

class TFramePackWorkDataInfo : public TFrameHistory
{
    Q_OBJECT

public:
    static constexpr int Tab = 6;

    explicit TFramePackWorkDataInfo(QWidget *parent = nullptr);

protected:
    RHistoryRecord EmptyRecord() const override;
};
