/*
 * Specialises the history frame for data records, read with TDevInfo::ReadWorkData; EmptyRecord
 * gives the selected pack's cleared data record.
 */
#include "pages/PackWorkDataInfo.h"

#include "model/DevInfo.h"
#include "model/Session.h"

TFramePackWorkDataInfo::TFramePackWorkDataInfo(TSession &session, QWidget *parent)
    : TFrameHistory(session, THistoryKind::Data, Tab, &TDevInfo::ReadWorkData, parent)
{
    setObjectName(QStringLiteral("FramePackWorkDataInfo1"));
}

RHistoryRecord TFramePackWorkDataInfo::EmptyRecord() const { return TDevInfo::ClearDataRecord(Session.SelectedPack); }
