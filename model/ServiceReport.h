#pragma once
// The service report of one pack: everything the report shows, read from the
// pack (or taken from what the window already polled) and kept with the time
// of each read and its outcome, so a section that could not be read says so
// instead of showing zeros. Widget-free: the window's Report button and
// velmora-cli report fill the same record; report/ServiceReportPdf writes it.

#include "model/PackEvents.h"
#include "core/UPSDef.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class TDevInfo;

// One read of a section: whether it was tried, its result code, and when.
struct RReportRead
{
    bool Tried = false;
    quint8 Result = 0;
    QDateTime At;

    bool Ok() const { return Tried && Result == 0; }
    void Take(quint8 code, const QDateTime &at = QDateTime::currentDateTime())
    {
        Tried = true;
        Result = code;
        At = at;
    }
};

// Stored alarm records of one alarm code: how many, the first and the last.
struct RAlarmCodeCount
{
    quint8 Code = 0;
    int Count = 0;
    RDeviceTime First;
    RDeviceTime Last;
};

struct RServiceReport
{
    quint8 Address = 1;
    quint8 Pack = 1;
    QDateTime Created; // the PC's time when the report was made

    // ---- identity ----
    RReportRead DeviceRead;
    QString DeviceName;
    quint16 SoftwareVersion = 0;
    QString Manufacturer;
    RReportRead CodeRead;
    QString DeviceCode;
    RReportRead ClockRead;
    RDeviceTime PackClock;

    // ---- live values ----
    RReportRead AnalogRead;
    RPackAnalog Analog;
    RReportRead AlarmRead;
    RPackAlarm Alarm;

    // ---- parameters and configuration ----
    RReportRead ParametersRead;
    RParameter Parameters;
    RReportRead CapacityRead;
    qint32 DesignMah = 0;
    qint32 FullMah = 0;
    qint32 RemainMah = 0;
    RReportRead DischargeRead;
    Decimal4 AccumulatedAh;
    Decimal4 AccumulatedKWh;

    // ---- events of this session (oldest first) ----
    bool EventsKept = false; // false: this program keeps no session (the command line)
    std::vector<RPackEvent> Events;

    // ---- stored alarm records ----
    bool WithRecords = false;
    RReportRead RecordsRead; // Result: the failure that ended the download
    int RecordCount = 0;
    std::vector<RAlarmCodeCount> AlarmCodes; // by code, ascending
};

namespace ServiceReport {

// Steps of the reads, for a progress line.
enum class Step : quint8 { Identity, Clock, Live, Parameters, Configuration, Records };
using TProgress = std::function<void(Step step, int records)>;

// Reads into `report` every section whose read has not succeeded yet: the
// device information and code, the pack's clock, the live values, the
// parameters, the capacities and discharge totals, and, with WithRecords,
// the stored alarm records. The window fills the live values it already has
// before; the command-line tool reads them all. Runs on the calling thread
// (a command worker or the tool's thread): every read is one command.
void ReadMissing(TDevInfo &dev, RServiceReport &report, const TProgress &progress = {});

// The summary of stored alarm records: count, first and last time by code.
std::vector<RAlarmCodeCount> SummariseAlarmRecords(const std::vector<RHistoryRecord> &records);

// Downloads the pack's alarm records by the record pages' step rules. The
// result code of the failure that ended it, 0 when it ended complete.
quint8 DownloadAlarmRecords(TDevInfo &dev, quint8 address, quint8 pack, std::vector<RHistoryRecord> &records,
                            const std::function<void(int)> &progress = {});

// The events of one pack, oldest first, from a list of any order.
std::vector<RPackEvent> EventsOfPack(std::vector<RPackEvent> events, quint8 pack);

} // namespace ServiceReport
