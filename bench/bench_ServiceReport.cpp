// Prints how long the service report's PDF takes once its reads are done:
// a 255-cell pack with 48 sensors, flags set, its parameter set, 50 session
// events and a summary of 100 stored alarm records, written in Chinese and
// in English (goal: under 2 s each). The summary of the records is timed
// with it.

#include "model/DevInfo.h"
#include "core/ParameterInfo.h"
#include "model/ServiceReport.h"
#include "model/TextOper.h"
#include "report/ServiceReportPdf.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Cells drives both the voltage and balance loops and the cell index of the events; Runs is the
// number of timed writes per language, so after sorting ms[2] is the median of the five and
// ms.back() the worst.
constexpr int Cells = 255;
constexpr int Records = 100;
constexpr int Runs = 5;

// Builds one report whose eight reads all get Take(0, now) with the same creation time, then fills
// the device text, the clock, the cell and sensor values, the status flags, the parameter set and
// the events from fixed formulas, so every run writes the same content.
RServiceReport fullReport(const TParameterInfo &catalogue)
{
    const QDateTime now = QDateTime::currentDateTime();
    RServiceReport r;
    r.Created = now;
    for (RReportRead *read : {&r.DeviceRead, &r.CodeRead, &r.ClockRead, &r.AnalogRead, &r.AlarmRead, &r.ParametersRead,
                              &r.CapacityRead, &r.DischargeRead})
        read->Take(0, now);
    r.DeviceName = QStringLiteral("VLM-48V");
    r.Manufacturer = QStringLiteral("Velmora");
    r.DeviceCode = QStringLiteral("VLM-BENCH-0001");
    r.PackClock = TDevInfo::CurrentDeviceTime();
    r.Analog = TDevInfo::ClearAnalog(1);
    for (int i = 0; i < Cells; ++i) {
        // Voltages stay in 3250..3346: for i = 3, 3 * 37 = 111, 111 % 97 = 14, giving 3264.
        // Balance is set on every ninth cell (0, 9, 18, ...).
        r.Analog.CellVoltage[size_t(i)] = quint16(3250 + (i * 37) % 97);
        r.Analog.CellBalance[size_t(i)] = i % 9 == 0;
    }
    for (int i = 0; i < MaxTemperatures; ++i)
        r.Analog.Temperature[size_t(i)] = Decimal4::FromInt(20 + i % 15);
    r.Analog.Voltage = Decimal4::FromInt(832);
    r.Alarm = TDevInfo::ClearAlarm(1);
    r.Alarm.Status = {0x31, 0x80, 0x03, 0, 0x40, 0x03, 0x15};
    catalogue.InitParameter(1, r.Parameters);
    // Only defined kinds get a value: a number divisible by 7 gets 0, any other gets three times
    // its number, e.g. 5 gives 15 and 14 gives 0.
    for (RParameterKind &kind : r.Parameters.Items)
        if (kind.Defined)
            kind.Value = Decimal4::FromInt(kind.Number % 7 == 0 ? 0 : kind.Number * 3);
    r.EventsKept = true;
    // Fifty events one second apart; since i stays below 50, the cell index is simply i, and the
    // last field alternates 1, 2.
    for (int i = 0; i < 50; ++i)
        r.Events.push_back({now.addSecs(i), 1, EventItem::CellState, quint16(i % Cells), 0, quint8(1 + i % 2)});
    r.WithRecords = true;
    r.RecordsRead.Take(0, now);
    return r;
}

std::vector<RHistoryRecord> alarmRecords()
{
    std::vector<RHistoryRecord> records;
    // Codes cycle 1..13, days 1..28 and hours 0..23; record k = 30 gets code 5, day 3, hour 6.
    for (int k = 0; k < Records; ++k) {
        RHistoryRecord record = TDevInfo::ClearAlarmRecord(1);
        record.AlarmCode = quint8(1 + k % 13);
        record.Time = RDeviceTime{2026, 3, quint8(1 + k % 28), quint8(k % 24), 0, 0};
        records.push_back(record);
    }
    return records;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const TParameterInfo catalogue;
    RServiceReport report = fullReport(catalogue);
    const std::vector<RHistoryRecord> records = alarmRecords();
    QTemporaryDir dir;

    for (const int language : {Language::Simplified, Language::English}) {
        // The language is set before its five runs, so every file in this pass is written in that
        // language.
        TTextOper().SetLanguage(language);
        std::vector<double> ms;
        int pages = 0;
        qint64 bytes = 0;
        for (int run = 0; run < Runs; ++run) {
            // Each language and run gets its own file name, so no run overwrites an earlier file.
            const QString file = dir.filePath(QStringLiteral("report-%1-%2.pdf").arg(language).arg(run));
            QElapsedTimer t;
            t.start();
            // The summary and the record count are rebuilt inside the timed span, ahead of the
            // write.
            report.AlarmCodes = ServiceReport::SummariseAlarmRecords(records);
            report.RecordCount = int(records.size());
            const QString error = ServiceReportPdf::Write(report, file, &pages);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            // A failed write ends the program at once with 1, skipping any language still to come.
            if (!error.isEmpty()) {
                std::printf("failed: %s\n", qPrintable(error));
                return 1;
            }
            // Only the size of the last run's file and the page count from its Write are kept for
            // the printout.
            bytes = QFileInfo(file).size();
        }
        std::sort(ms.begin(), ms.end());
        std::printf("service report (%s), %d cells, parameters, %d alarm records: median %.0f ms, worst %.0f ms "
                    "over %d runs; %d pages, %lld KiB (goal < 2000 ms)\n",
                    language == Language::English ? "en" : "zh", Cells, Records, ms[ms.size() / 2], ms.back(), Runs,
                    pages, bytes / 1024);
    }
    return 0;
}
