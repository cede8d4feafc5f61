// Placeholders for the parameter, configuration and history commands until
// they are built: each answers "no response" without touching the link.
#include "link/DevOper.h"

// Returns at once without locking or touching the link; outputs are left unchanged except where a
// line below assigns them.
quint8 TDevOper::ReadParameter(quint8, quint8, RParameter &) { return ResultCode::NoResponse; }
quint8 TDevOper::WriteParameter(quint8, const RParameter &, bool) { return ResultCode::NoResponse; }
quint8 TDevOper::ReadDateTime(quint8, RDeviceTime &) { return ResultCode::NoResponse; }
quint8 TDevOper::WriteDateTime(quint8, const RDeviceTime &) { return ResultCode::NoResponse; }
quint8 TDevOper::ReadDevInfo(quint8, QString &, quint16 &, QString &) { return ResultCode::NoResponse; }
quint8 TDevOper::ReadPackQuantity(quint8, quint8 &) { return ResultCode::NoResponse; }
quint8 TDevOper::WritePackQuantity(quint8, quint8) { return ResultCode::NoResponse; }
quint8 TDevOper::WriteRecordTime(quint8, quint8, quint8, quint8, quint8, quint8, quint16) { return ResultCode::NoResponse; }
// Clears flags so a caller sees the same 0 that a failed write would give.
quint8 TDevOper::WriteEnableFlags(quint8, quint8, quint8, quint8 &flags) { flags = 0; return ResultCode::NoResponse; }
// Zeroes all three capacities, matching what a failed read reports.
quint8 TDevOper::ReadCapacity(quint8, quint8, qint32 &d, qint32 &f, qint32 &r) { d = f = r = 0; return ResultCode::NoResponse; }
quint8 TDevOper::WriteCapacity(quint8, quint8, quint32, quint32, quint32) { return ResultCode::NoResponse; }
quint8 TDevOper::WriteCycleCount(quint8, quint8, quint16) { return ResultCode::NoResponse; }
quint8 TDevOper::ReadBarCode(quint8, quint8, QString &) { return ResultCode::NoResponse; }
quint8 TDevOper::WriteBarCode(quint8, quint8, const QString &) { return ResultCode::NoResponse; }
// Resets both totals to a default Decimal4, as a failed read would.
quint8 TDevOper::ReadDischargeAccumulating(quint8, quint8, Decimal4 &c, Decimal4 &e) { c = e = Decimal4(); return ResultCode::NoResponse; }
quint8 TDevOper::WriteDischargeAccumulating(quint8, quint8, Decimal4, Decimal4) { return ResultCode::NoResponse; }
// Leaves endFlag, status and record untouched, so callers must not rely on them after this code.
quint8 TDevOper::ReadWorkData(quint8, quint8, quint8, quint8 &, quint8 &, RHistoryRecord &) { return ResultCode::NoResponse; }
quint8 TDevOper::ReadAlarmData(quint8, quint8, quint8, quint8 &, quint8 &, RHistoryRecord &) { return ResultCode::NoResponse; }
quint8 TDevOper::DeleteWorkData(quint8, quint8) { return ResultCode::NoResponse; }
quint8 TDevOper::DeleteAlarmData(quint8, quint8) { return ResultCode::NoResponse; }
