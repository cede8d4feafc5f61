#include "pages/PackAlarmDataInfo.h"

#include "model/DevInfo.h"
#include "model/UPSPublic.h"

TFramePackAlarmDataInfo::TFramePackAlarmDataInfo(QWidget *parent)
    : TFrameHistory(THistoryKind::Alarm, Tab, parent)
{
    setObjectName(QStringLiteral("FramePackAlarmDataInfo1"));
}

quint8 TFramePackAlarmDataInfo::Fetch(quint8 step, quint8 &endFlag, quint8 &status, RHistoryRecord &record)
{
    return DevInfo->ReadAlarmData(SelectedAddress, SelectedPack, step, endFlag, status, record);
}

RHistoryRecord TFramePackAlarmDataInfo::EmptyRecord() const
{
    return TDevInfo::ClearAlarmRecord(SelectedPack);
}
