#pragma once
// The command line of velmora-cli: global options, the subcommand and its
// arguments, checked completely before any port is opened, so bad usage
// never reaches a pack.

#include "cli/MqttOptions.h"
#include "model/HistoryColumns.h"
#include "core/UPSDef.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

enum class TCliCommand : quint8 {
    Ports,
    Poll,
    Params,
    Clock,
    Info,
    Code,
    Capacity,
    Cycles,
    RecordTime,
    Discharge,
    Download,
    Delete,
    Mqtt,
    Report,
};

// What a subcommand does with its subject.
enum class TCliAction : quint8 {
    Read,  // read and print
    Set,   // write an explicit value
    Save,  // params: read and save to a .prt file
    Write, // params: write a .prt file to the pack
};

struct RRecordWindow
{
    quint8 StartHour = 0;
    quint8 StartMinute = 0;
    quint8 EndHour = 0;
    quint8 EndMinute = 0;
    quint16 IntervalSeconds = 0;
};

// Packs the address auto polls when --packs does not say.
constexpr quint8 DefaultAutoPacks = 2;

struct RCliOptions
{
    TCliCommand Command = TCliCommand::Ports;
    TCliAction Action = TCliAction::Read;

    // ---- global ----
    quint8 PortNumber = 0; // 1..16, or 0 when PortPath names the device
    QString PortPath;
    quint8 Address = 1;                  // 255: "Auto", packs 1..PackCount in turn (poll and mqtt)
    quint8 Pack = 1;                     // pack number sent with the command, 1..MaxPacks
    quint8 PackCount = DefaultAutoPacks; // with the address auto: the packs polled
    quint8 Language = Language::English;
    bool Json = false;
    bool Yes = false;
    QString TraceFile; // one JSON line per exchange goes here (appended)

    // ---- poll and mqtt ----
    int Count = 1;         // sweeps; 0 runs until interrupted (mqtt's default)
    int IntervalMs = 1000; // from the start of one sweep to the start of the next
    QString CsvFile;
    bool Stats = false; // poll: the link statistics at the end

    // ---- mqtt ----
    RMqttOptions Mqtt;

    // ---- values of the subcommands ----
    QString File;         // params save/write, download
    bool Restore = false; // params write
    RDeviceTime Time;     // clock set (or the PC's time with Now)
    bool Now = false;
    QString Code;                        // code set, trimmed
    std::array<quint32, 3> Capacities{}; // capacity set: design, full, remain in mAh
    quint16 Cycles = 0;
    RRecordWindow Window;
    Decimal4 CapacityAh; // discharge set
    Decimal4 EnergyKWh;
    HistoryColumns::Kind Records = HistoryColumns::Kind::Data; // download, delete
    bool WithRecords = false;                                  // report: download the stored alarm records too
};

// One pack a command or sweep talks to.
struct RPackTarget
{
    quint8 Pack = 1;
    quint8 Address = 1;

    bool operator==(const RPackTarget &) const = default;
};

struct RCliParse
{
    enum Outcome : quint8 { Run, Help, Version, Usage };
    Outcome Result = Usage;
    QString Error; // for Usage: what was wrong
    RCliOptions Options;
};

namespace CliOptions {

constexpr int MaxPortNumber = 16;
constexpr int DeviceCodeChars = 30;
// Capacities travel in steps of 10 mAh in 16 bits.
constexpr quint32 MaxCapacityMah = 65535u * 10u;

// The packs a sweep serves, in order: the one named, or with the address
// auto packs 1..PackCount (pack n at address n).
std::vector<RPackTarget> SweepTargets(const RCliOptions &options);

// `arguments` as QCoreApplication::arguments() gives them (program first).
RCliParse Parse(const QStringList &arguments);
// One line: how to call the program.
QString UsageLine();
// The full help text.
QString HelpText();

} // namespace CliOptions
