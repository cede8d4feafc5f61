/*
 * Reads and writes the BMS section of BMS.ini through QSettings, holding each key as a whole
 * number. Load takes the raw values, Normalize clamps them with the Clamp* functions, and Read
 * does both in turn. Save rewrites one key alone; both Load and Save skip any file that
 * RegularFile reports a problem with.
 */
#include "model/Settings.h"

#include "core/UPSDef.h"
#include "platform/RegularFile.h"
#include "platform/SerialPorts.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString Section = QStringLiteral("BMS/");

// False when the file is a FIFO, a device or a folder: reading it would wait
// for ever (or read a device), so the defaults stand and nothing is written.
bool usable(const QString &file) { return RegularFile::Problem(file).isEmpty(); }

qint64 readNumber(const QSettings &ini, const char *key, qint64 fallback, const QString &missing)
{
    bool ok = false;
    // A missing key reads as `missing`, and the text is trimmed before parsing: " 3 " gives 3,
    // while "abc" gives fallback.
    const qint64 value = ini.value(Section + QLatin1String(key), missing).toString().trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

const char *keyName(RSettings::EKey key)
{
    switch (key) {
    case RSettings::EKey::TextKind: return "TextKind";
    case RSettings::EKey::PackCount: return "PackCount";
    case RSettings::EKey::PackRead: return "PackRead";
    case RSettings::EKey::Port: return "Port";
    case RSettings::EKey::SpreadLimit: return "CellSpreadLimit";
    }
    // Reached only for a value outside the enum, which gives an empty key name.
    return "";
}

} // namespace

// Any value outside 0..2 becomes 0.
quint8 ClampTextKind(qint64 value) { return value >= 0 && value <= 2 ? quint8(value) : 0; }

quint8 ClampPackCount(qint64 value)
{
    // Only the low byte counts: 257 gives 1, and 256 gives 0, which becomes 1; larger values are
    // capped at MaxPacks.
    const quint8 low = quint8(value & 0xFF);
    return low == 0 ? 1 : std::min<quint8>(low, MaxPacks);
}

quint8 ClampPackRead(qint64 value, quint8 packCount)
{
    const quint8 low = quint8(value & 0xFF);
    if (low == 0)
        return 1;
    // The automatic address is kept whatever the pack count; any other address above the count
    // falls back to 1.
    if (low != AutoAddress && low > packCount)
        return 1;
    return low;
}

quint8 ClampPort(qint64 value)
{
    const quint8 low = quint8(value & 0xFF);
    // 17..32 are device servers' addresses (tcp://), kept in ports.ini.
    return low == 0 ? 1 : std::min<quint8>(low, ComPortRange::Last);
}

RSettings RSettings::Load(const QString &file)
{
    RSettings settings;
    if (!usable(file))
        return settings;
    const QSettings ini(file, QSettings::IniFormat);
    const QString one = QStringLiteral("1");
    settings.TextKind = readNumber(ini, "TextKind", 1, one);
    settings.PackCount = readNumber(ini, "PackCount", 1, one);
    settings.PackRead = readNumber(ini, "PackRead", 1, one);
    settings.Port = readNumber(ini, "Port", 1, one);
    // A missing or non-numeric spread limit reads as 0, meaning no warning.
    settings.SpreadLimit = readNumber(ini, "CellSpreadLimit", 0, QString());
    return settings;
}

void RSettings::Normalize()
{
    TextKind = ClampTextKind(TextKind);
    PackCount = ClampPackCount(PackCount);
    // PackRead is clamped after PackCount, because its limit is the already-clamped count.
    PackRead = ClampPackRead(PackRead, quint8(PackCount));
    Port = ClampPort(Port);
    SpreadLimit = std::clamp<qint64>(SpreadLimit, 0, MaxSpreadLimit);
}

RSettings RSettings::Read(const QString &file)
{
    RSettings settings = Load(file);
    settings.Normalize();
    return settings;
}

void RSettings::Save(const QString &file, EKey key) const
{
    if (!usable(file))
        return;
    qint64 value = 0;
    switch (key) {
    case EKey::TextKind: value = TextKind; break;
    case EKey::PackCount: value = PackCount; break;
    case EKey::PackRead: value = PackRead; break;
    case EKey::Port: value = Port; break;
    // Only SpreadLimit is clamped on save; the other keys are written as the session holds them.
    case EKey::SpreadLimit: value = std::clamp<qint64>(SpreadLimit, 0, MaxSpreadLimit); break;
    }
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(Section + QLatin1String(keyName(key)), QString::number(value));
    // sync writes the file at once, and QSettings keeps the other keys as they are.
    ini.sync();
}
