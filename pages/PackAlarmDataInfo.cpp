/*
 * Binds the history page to alarm records: the alarm table kind, reading through
 * TDevInfo::ReadAlarmData, and a cleared alarm record for the selected pack.
 */
#include "pages/PackAlarmDataInfo.h"

#include "model/DevInfo.h"
#include "model/Session.h"

TFramePackAlarmDataInfo::TFramePackAlarmDataInfo(TSession &session, QWidget *parent)
    : TFrameHistory(session, THistoryKind::Alarm, Tab, &TDevInfo::ReadAlarmData, parent)
{
    setObjectName(QStringLiteral("FramePackAlarmDataInfo1"));
}

RHistoryRecord TFramePackAlarmDataInfo::EmptyRecord() const { return TDevInfo::ClearAlarmRecord(Session.SelectedPack); }
