/*
 * Carries out one request CID2 on a simulated pack and returns the RTN with the answer INFO. Table
 * gives the request INFO size for every known CID2 through RequestInfoSize, which is checked
 * before Run. Run reads the INFO through TRequestReader, which hands back zeros past the end. Most
 * commands first compare the pack number with the pack's own address and answer InvalidData on a
 * mismatch. Codes without their own case in Run fall through to packCommand, which also answers
 * unknown CID2s.
 */
#include "sim/SimCommands.h"

#include "sim/SimLayouts.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>
#include <array>
#include <utility>

namespace {

struct RCommand
{
    quint8 Cid2;
    int RequestInfo;
};

// Unknown CID2s are not listed, so RequestInfoSize answers nullopt for them.
constexpr auto Table = std::to_array<RCommand>({
    {0x42, 1}, {0x44, 1}, {0x47, 1}, {0x49, 107}, {0x4B, 2}, {0x4C, 2}, {0x4D, 0}, {0x4E, 7},
    {0x51, 0}, {0x90, 0}, {0xE1, 7}, {0xE2, 2},   {0xE3, 1}, {0xE4, 1}, {0xE5, 1}, {0xE6, 7},
    {0xE7, 3}, {0xE8, 1}, {0xE9, 1}, {0xEA, 31},  {0xEB, 1}, {0xEC, 9},
});

// Reads the request INFO in order, big-endian; the size was checked before.
class TRequestReader
{
public:
    explicit TRequestReader(const QByteArray &info) : Info(info) { }
    // Past the end it gives 0 instead of reading outside the INFO.
    quint8 Byte() { return Pos < Info.size() ? quint8(Info[Pos++]) : 0; }
    quint16 Word()
    {
        const quint16 high = Byte();
        // High byte first: 0x01 0x2C gives 300.
        return quint16(high << 8 | Byte());
    }
    qint32 Long()
    {
        const quint32 high = Word();
        // The cast makes a high bit negative: 0xFFFFFFFF becomes −1.
        return qint32(high << 16 | Word());
    }
    // Returns all unread bytes and moves Pos to the end.
    QByteArray Rest() { return Info.mid(std::exchange(Pos, Info.size())); }

private:
    const QByteArray &Info;
    qsizetype Pos = 0;
};

RSimCommandResult ok(QByteArray info = {}) { return {SimRtn::Success, std::move(info)}; }

RSimCommandResult invalid() { return {SimRtn::InvalidData, {}}; }

// The pack number a request names must be this controller's own.
bool ownPack(const TSimPack &pack, quint8 packNo) { return packNo == pack.Config.Address; }

RSimCommandResult readHistory(TSimPack &pack, TSimHistory &history, TRequestReader in)
{
    const quint8 step = in.Byte();
    const quint8 packNo = in.Byte();
    // Step codes above SimStep::Stop are rejected before the history is touched.
    if (step > SimStep::Stop || !ownPack(pack, packNo))
        return invalid();
    const std::optional<RSimRecord> record = history.Step(step);
    // With no record for the step, the answer is the end-of-records layout.
    return ok(record ? SimLayouts::Record(*record, packNo) : SimLayouts::EndOfRecords());
}

RSimCommandResult writeParameters(TSimPack &pack, const QByteArray &info)
{
    // The last INFO byte is the restore flag; the size check before Run guarantees the INFO is not
    // empty.
    const quint8 restore = quint8(info.back());
    if (restore > 1)
        return invalid();
    // Restore 1 replaces the parameters with the defaults for this address and cell count, and
    // restore 0 stores the first parameter block of the INFO.
    if (restore == 1)
        pack.Params = TSimParameters::Defaults(pack.Config.Address, pack.Cells());
    else
        pack.Params.Store(info.left(Sim::ParameterBlockSize));
    return ok();
}

RSimCommandResult writeDateTime(TSimPack &pack, TRequestReader in, qint64 nowMs)
{
    const int year = in.Word();
    const int month = in.Byte(), day = in.Byte();
    const int hour = in.Byte(), minute = in.Byte(), second = in.Byte();
    const QDate date(year, month, day);
    // QDate rejects impossible dates such as day 31 of month 4, and QTime rejects out-of-range
    // fields.
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return invalid();
    // Plain calendar fields: no local time zone (and no time-zone lookup) involved.
    pack.Clock.Set(QDateTime(date, QTime(hour, minute, second), QTimeZone::utc()), nowMs);
    // Resetting NextRecordAt makes the record timer start again from the new clock time.
    pack.NextRecordAt = {}; // the record timer starts again from the new time
    return ok();
}

RSimCommandResult writeRecordTime(TSimPack &pack, TRequestReader in)
{
    RSimRecordWindow w;
    if (!ownPack(pack, in.Byte()))
        return invalid();
    w.StartHour = in.Byte();
    w.StartMinute = in.Byte();
    w.EndHour = in.Byte();
    w.EndMinute = in.Byte();
    w.IntervalS = in.Word();
    // The interval is stored as sent; only the hours and minutes are range-checked.
    if (w.StartHour > 23 || w.EndHour > 23 || w.StartMinute > 59 || w.EndMinute > 59)
        return invalid();
    pack.Window = w;
    pack.NextRecordAt = {};
    return ok();
}

RSimCommandResult writeCapacity(TSimPack &pack, TRequestReader in)
{
    if (!ownPack(pack, in.Byte()))
        return invalid();
    // Values arrive in hundredths of an Ah: 10000 means 100.00 Ah.
    const double design = in.Word() / 100.0, full = in.Word() / 100.0, remain = in.Word() / 100.0;
    // Design and full capacity must be positive, and the remainder may not exceed the full
    // capacity (0 is accepted).
    if (design <= 0 || full <= 0 || remain > full)
        return invalid();
    pack.DesignAh = design;
    pack.FullAh = full;
    pack.RemainAh = remain;
    return ok();
}

RSimCommandResult writeDischargeTotals(TSimPack &pack, TRequestReader in)
{
    if (!ownPack(pack, in.Byte()))
        return invalid();
    const qint32 ah = in.Long(), kwh = in.Long();
    if (ah < 0 || kwh < 0)
        return invalid();
    // Totals arrive in tenths of an Ah and hundredths of a kWh.
    pack.DischargedAh = ah / 10.0;
    pack.DischargedKWh = kwh / 100.0;
    return ok();
}

// Commands whose whole request INFO is the pack number.
RSimCommandResult packCommand(TSimPack &pack, quint8 cid2, quint8 packNo)
{
    // The pack check comes first, so a wrong pack number answers InvalidData even for an unknown
    // CID2.
    if (!ownPack(pack, packNo))
        return invalid();
    switch (cid2) {
    case 0x42: return ok(SimLayouts::Analog(pack, packNo));
    case 0x44: return ok(SimLayouts::AlarmState(pack, packNo));
    case 0x47: return ok(pack.Params.ToBytes());
    // Clears the stored alarm records; 0xE4 below clears the data records.
    case 0xE3: pack.Alarms.Clear(); return ok();
    case 0xE4: pack.Data.Clear(); return ok();
    case 0xE5: return ok(SimLayouts::Capacity(pack, packNo));
    case 0xE9: return ok(SimLayouts::BarCode(pack, packNo));
    case 0xEB: return ok(SimLayouts::DischargeTotals(pack, packNo));
    default: return {SimRtn::InvalidCid2, {}};
    }
}

} // namespace

namespace SimCommands {

std::optional<int> RequestInfoSize(quint8 cid2)
{
    for (const RCommand &c : Table)
        if (c.Cid2 == cid2)
            return c.RequestInfo;
    return std::nullopt;
}

RSimCommandResult Run(TSimPack &pack, quint8 cid2, const QByteArray &info, qint64 nowMs)
{
    TRequestReader in(info);
    switch (cid2) {
    case 0x49: return writeParameters(pack, info);
    case 0x4B: return readHistory(pack, pack.Data, in);
    case 0x4C: return readHistory(pack, pack.Alarms, in);
    case 0x4D: return ok(SimLayouts::DateTime(pack.Clock.Now(nowMs)));
    case 0x4E: return writeDateTime(pack, in, nowMs);
    case 0x51: return ok(SimLayouts::DevInfo(pack));
    // The answer is just the pack quantity, without a pack number.
    case 0x90: return ok(QByteArray(1, char(pack.PackQuantity)));
    case 0xE1: return writeRecordTime(pack, in);
    case 0xE6: return writeCapacity(pack, in);
    case 0xEC: return writeDischargeTotals(pack, in);
    case 0xE2: {
        const quint8 packNo = in.Byte();
        if (!ownPack(pack, packNo))
            return invalid();
        // The control flags are stored as sent and echoed back with the pack number.
        pack.ControlFlags = in.Byte();
        QByteArray answer;
        answer.append(char(packNo));
        answer.append(char(pack.ControlFlags));
        return ok(answer);
    }
    case 0xE7: {
        if (!ownPack(pack, in.Byte()))
            return invalid();
        pack.Cycles = in.Word();
        return ok();
    }
    case 0xE8: {
        const quint8 quantity = in.Byte();
        // Only quantities from 1 to 16 are accepted.
        if (quantity < 1 || quantity > 16)
            return invalid();
        pack.PackQuantity = quantity;
        return ok();
    }
    case 0xEA: {
        if (!ownPack(pack, in.Byte()))
            return invalid();
        pack.BarCode = in.Rest();
        return ok();
    }
    // The first INFO byte is taken as the pack number for every remaining CID2.
    default: return packCommand(pack, cid2, in.Byte());
    }
}

} // namespace SimCommands
