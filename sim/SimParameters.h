#pragma once
// The parameter block as the controller keeps it: 106 bytes in the order of
// the read and write commands, held raw so that a read returns exactly what
// the last write stored. Accessors turn the fields the live model needs into
// physical values.
//
// Units of the raw fields (the tool's catalogue shows raw × factor):
//   cell voltages and differences      mV
//   pack voltages                      raw × 100 mV (0.1 V steps)
//   currents                           raw × 10 mA
//   delays and lock times              raw × 10 ms
//   temperatures and Hall factors      byte − 40
//   switches                           one bit each in bytes 101 to 105

#include "sim/SimConfig.h"

#include <QByteArray>
#include <array>
#include <optional>

class TSimParameters
{
public:
    // Field position and width of a parameter number; nothing for numbers the
    // block does not carry (switches are reached through Switch()).
    struct RField
    {
        int Position;
        int Width;
    };
    static std::optional<RField> FieldOf(int number);

    // The controller's defaults for a pack at this address with this many cells.
    static TSimParameters Defaults(quint8 address, int cells);

    const std::array<quint8, Sim::ParameterBlockSize> &Block() const { return Bytes; }
    QByteArray ToBytes() const;
    // Stores a block received from the tool; false when it has the wrong size.
    bool Store(const QByteArray &block);

    // Raw value of a field (byte or big-endian word); 0 for an unknown number.
    // 180, 208, 200, 238 and 230 name the whole switch byte that starts with them.
    quint16 Raw(int number) const;
    void SetRaw(int number, quint16 value);

    // Switch parameters 180-187, 200-213 and 230-244.
    bool Switch(int number) const;
    void SetSwitch(int number, bool on);

    // Physical readings of the fields above.
    int Millivolts(int number) const { return Raw(number); }
    int PackMillivolts(int number) const { return Raw(number) * 100; }
    int Milliamps(int number) const { return Raw(number) * 10; }
    int Celsius(int number) const { return Raw(number) - 40; }

private:
    struct RBit
    {
        int Position;
        int Bit;
    };
    static std::optional<RBit> SwitchBit(int number);

    std::array<quint8, Sim::ParameterBlockSize> Bytes{};
};
