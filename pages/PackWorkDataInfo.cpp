#include "pages/PackWorkDataInfo.h"

#include "model/DevInfo.h"
#include "model/UPSPublic.h"

TFramePackWorkDataInfo::TFramePackWorkDataInfo(QWidget *parent)
    : TFrameHistory(THistoryKind::Data, Tab, &TDevInfo::ReadWorkData, parent)
{
    setObjectName(QStringLiteral("FramePackWorkDataInfo1"));
}

RHistoryRecord TFramePackWorkDataInfo::EmptyRecord() const { return TDevInfo::ClearDataRecord(SelectedPack); }
