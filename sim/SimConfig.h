#pragma once
// Configuration of the pack controller simulator: which packs sit on the bus,
// how each is built, and how the line misbehaves. Plain values; the command
// line (SimOptions) and the tests fill them, TSimEngine reads them.

#include <QDateTime>
#include <QtGlobal>

#include <array>
#include <vector>

namespace Sim {
constexpr int MaxCells = 255;       // the cell count travels in one byte
constexpr int MaxTemperatures = 48; // temperature sensors a pack may report
constexpr int StatusBytes = 10;
constexpr int ParameterBlockSize = 106;
constexpr quint8 ProtocolVersion = 0x21;
} // namespace Sim

// Controller answer codes (RTN) of this protocol family.
namespace SimRtn {
constexpr quint8 Success = 0x00;
constexpr quint8 VersionError = 0x01;
constexpr quint8 ChecksumError = 0x02;
constexpr quint8 LengthChecksumError = 0x03;
constexpr quint8 InvalidCid2 = 0x04;
constexpr quint8 FormatError = 0x05;
constexpr quint8 InvalidData = 0x06;
} // namespace SimRtn

enum class TSimFault : int {
    Echo,         // the request comes back before the answer (RS-485 adapter echo)
    NoAnswer,     // the controller stays silent
    NoiseBefore,  // stray characters before the frame (before the echo, if any)
    NoiseAfter,   // stray characters after the frame
    BadChecksum,  // CHKSUM does not match the text
    WrongAddress, // the answer carries another bus address
    Truncated,    // the answer stops early, without its end character
    ErrorRtn,     // the controller answers with an error RTN and no INFO
    Slow,         // the answer comes late; dropped if the next request comes first
    Late,         // the answer comes late and goes out even when the next request
                  // has come meanwhile (that one is answered after it)
    WrongPack,    // a live answer (analog values, alarm state) names another pack number
    Count
};
constexpr int SimFaultCount = int(TSimFault::Count);

using TSimFaultRates = std::array<double, SimFaultCount>;

struct TSimPackConfig
{
    quint8 Address = 1;
    int Cells = 16;                        // 1..255
    int Temperatures = 4;                  // 0..48 cell sensors reported in the analog answer
    quint8 Layout = 2;                     // 5: 15 balance bytes, any other value: 32
    quint8 Version = Sim::ProtocolVersion; // VER written into this pack's answers
    double DesignCapacityAh = 100.0;
    double InitialSoc = 60.0; // %
    // Faults of this pack's answers only, on top of the bus-wide ones
    // (probability 0..1 per answered request; 1 means always).
    TSimFaultRates FaultRates{};
    // Status flags held on from the start, whatever the live values say.
    std::array<quint8, Sim::StatusBytes> ForceOn{};
    // Requests the pack leaves unanswered from the start, as a pack that is
    // switched on late; it answers normally afterwards.
    int SilentFirst = 0;
};

// One answer sent late on a fixed schedule: the `Nth` answer (counted from 1)
// to command `Cid2` goes out `DelayMs` late, as the late fault sends it.
struct RSimLateAnswer
{
    quint8 Cid2 = 0;
    int Nth = 1;
    int DelayMs = 0;
};

struct TSimFaultConfig
{
    // Probability 0..1 per answered request for each fault; 1 means always.
    TSimFaultRates Rates{};
    quint8 ErrorRtn = 0x04;
    int SlowMs = 300;                        // extra delay of the slow and the late fault
    int TruncateTo = 0;                      // characters a truncated answer keeps; 0: two thirds of it
    std::vector<RSimLateAnswer> LateAnswers; // deterministic late answers
};

struct TSimConfig
{
    std::vector<TSimPackConfig> Packs{TSimPackConfig{1}, TSimPackConfig{2}};
    quint32 Seed = 1;
    double TimeScale = 30.0;  // simulated seconds of the live model per real second
    bool Hold = false;        // live values stay as set (tests set them by hand)
    int PrefillData = 0;      // data records stored before the start, per pack
    int PrefillAlarms = 0;    // alarm records stored before the start, per pack
    int RecordIntervalS = 60; // data record interval until the tool sets one
    QDateTime StartTime;      // controller clock at start; invalid means the system time
    TSimFaultConfig Faults;
};
