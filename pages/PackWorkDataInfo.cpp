#include "pages/PackWorkDataInfo.h"

#include "model/DevInfo.h"
#include "model/UPSPublic.h"

TFramePackWorkDataInfo::TFramePackWorkDataInfo(QWidget *parent)
    : TFrameHistory(THistoryKind::Data, Tab, parent)
{
    setObjectName(QStringLiteral("FramePackWorkDataInfo1"));
}

quint8 TFramePackWorkDataInfo::Fetch(quint8 step, quint8 &endFlag, quint8 &status, RHistoryRecord &record)
{
    return DevInfo->ReadWorkData(SelectedAddress, SelectedPack, step, endFlag, status, record);
}

RHistoryRecord TFramePackWorkDataInfo::EmptyRecord() const
{
    return TDevInfo::ClearDataRecord(SelectedPack);
}
