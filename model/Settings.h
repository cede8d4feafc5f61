#pragma once
// RSettings: the settings kept in BMS.ini (section BMS), read, normalised and
// saved in one place. Each key is a whole number; a missing key or one that
// is not a whole number reads as "1" (the cell spread limit as 0), and
// Normalize brings each value into the range the program can use.

#include <QString>
#include <QtGlobal>

// The cell spread limit of the cell overview, mV, 0..MaxSpreadLimit; 0 (the
// default) gives no warning.
constexpr int MaxSpreadLimit = 5000;

// Clamps applied when the settings are read.
quint8 ClampTextKind(qint64 value);
quint8 ClampPackCount(qint64 value);
quint8 ClampPackRead(qint64 value, quint8 packCount);
quint8 ClampPort(qint64 value);

struct RSettings
{
    // One key of BMS.ini, for saving it alone.
    enum class EKey { TextKind, PackCount, PackRead, Port, SpreadLimit };

    // As read, before Normalize; after it, in range.
    qint64 TextKind = 1;    // 0 simplified Chinese, 1 English, 2 traditional Chinese
    qint64 PackCount = 1;   // packs on the bus, 1..MaxPacks
    qint64 PackRead = 1;    // pack address chosen in the pack list; 255 = "Auto"
    qint64 Port = 1;        // 1..16 a serial port, 17..32 a device server
    qint64 SpreadLimit = 0; // mV, 0..MaxSpreadLimit

    // Reads `file`; a file that is not a plain file (a FIFO, a device, a
    // folder) is not read, the defaults stand. Not normalised.
    static RSettings Load(const QString &file);
    // Brings every value into range (the Clamp* rules; PackRead after PackCount).
    void Normalize();
    // Load and Normalize.
    static RSettings Read(const QString &file);
    // Writes the one key to `file`, leaving the others as they are; nothing
    // is written when `file` is not a plain file.
    void Save(const QString &file, EKey key) const;
};
