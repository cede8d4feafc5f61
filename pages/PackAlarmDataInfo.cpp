#include "pages/PackAlarmDataInfo.h"

#include "model/DevInfo.h"
#include "model/UPSPublic.h"

TFramePackAlarmDataInfo::TFramePackAlarmDataInfo(QWidget *parent)
    : TFrameHistory(THistoryKind::Alarm, Tab, &TDevInfo::ReadAlarmData, parent)
{
    setObjectName(QStringLiteral("FramePackAlarmDataInfo1"));
}

RHistoryRecord TFramePackAlarmDataInfo::EmptyRecord() const { return TDevInfo::ClearAlarmRecord(SelectedPack); }
