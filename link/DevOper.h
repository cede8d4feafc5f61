#pragma once
// TDevOper: the one object through which the program talks to the pack
// controllers. It builds request frames with its frame codec
// (link/FrameCodec.h), moves them over its link port, has the answers checked
// and decoded, and offers one operation per command. Every command operation
// returns an 8-bit result code (ResultCode in link/FrameCodec.h).
//
// Its files: DevOper.cpp the exchange (port, trace, command lock),
// DevOperLive.cpp, DevOperConfig.cpp, DevOperHistory.cpp and
// DevOperParameter.cpp the commands by group; the answers' INFO is read by
// link/AnswerDecoders.h.

#include "link/FrameCodec.h"
#include "link/InfoReader.h"
#include "link/LinkPort.h"
#include "link/LinkTrace.h"
#include "core/UPSDef.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>

class TDevOper;

// Holds a TDevOper's command lock; when the outermost one ends, the trace
// record of the command's last exchange is handed to the trace.
class TCommandLock
{
public:
    explicit TCommandLock(TDevOper &op);
    ~TCommandLock();
    TCommandLock(const TCommandLock &) = delete;
    TCommandLock &operator=(const TCommandLock &) = delete;

private:
    TDevOper &Op;
};

class TDevOper : public TFrameCodec
{
public:
    static constexpr quint32 ReceivedCountLimit = 10000;

    TDevOper() = default;
    ~TDevOper();
    TDevOper(const TDevOper &) = delete;
    TDevOper &operator=(const TDevOper &) = delete;

    // ---- serial transport ----
    // Every port call and exchange goes through the link port: the one that
    // was the default when this object was made (the serial layer), or the
    // one set here before the first command (tests, the fuzzer).
    void SetLinkPort(TLinkPort &port) { Link = &port; }
    // Where the exchanges are recorded: the process-wide LinkTrace() unless
    // set here before the first command.
    void SetTrace(TLinkTrace &trace) { Trace = &trace; }
    TLinkTrace &LinkTrace() const { return *Trace; }
    // The port every exchange uses (1..16 a serial port, 17..32 a device
    // server), read afresh by each exchange: this object's own number, set
    // here, or the owner's, which another thread may change between
    // exchanges (the window's session). `source` must outlive this object.
    void SetPortNumber(quint8 port) { OwnPort = port; }
    void UsePortNumber(const std::atomic<quint8> &source) { PortSource = &source; }
    quint8 PortNumber() const { return PortSource->load(); }
    void InitSerial(quint8 port);
    bool OpenSerial(quint8 port);
    int CloseSerial(quint8 port);
    bool IsSerialOpen(quint8 port);
    // Sends TxFrame (encoded) on the current port and collects the reply in RxText.
    void Exchange(int wait);

    // ---- command skeleton ----
    // Commands run one at a time: each command operation holds this lock from
    // building its frame until its outputs are read. Any thread may call.
    TCommandLock LockCommand() { return TCommandLock(*this); }

    // The result code the command gives its last exchange, for the trace
    // (the check of the answer sets it; a command that refuses a valid
    // answer afterwards says so here). Returns `code`. Under LockCommand().
    quint8 NoteResult(quint8 code);

    // Builds a request with the given INFO bytes and exchanges it; the reply is
    // left unchecked in RxText. The caller must hold LockCommand().
    void SendRequest(quint8 address, quint8 cid2, std::span<const quint8> info, int wait);

    // Builds a request with the given INFO bytes, exchanges it, checks and
    // decodes the answer. Returns the check's result code; when it is 0 the
    // answer is in RxFrame. The caller must hold LockCommand().
    quint8 RunCommand(quint8 address, quint8 cid2, std::span<const quint8> info, int wait);
    quint8 RunCommand(quint8 address, quint8 cid2, std::initializer_list<quint8> info, int wait)
    {
        return RunCommand(address, cid2, std::span<const quint8>(info.begin(), info.size()), wait);
    }
    // RunCommand for a command whose answer carries data. Returns true when
    // the answer may be read: valid, RTN 0 and at least `minFrameBytes`
    // decoded bytes. Otherwise `code` is what the command returns: the
    // check's code, or 0 for an answer too short to read. An answer with more
    // than `maxInfoBytes` INFO bytes (when not negative) cannot answer this
    // command: it answers some other request and is refused (FormatError).
    bool RunQuery(quint8 address, quint8 cid2, std::span<const quint8> info, int wait, quint32 minFrameBytes,
                  quint8 &code, int maxInfoBytes = -1);
    bool RunQuery(quint8 address, quint8 cid2, std::initializer_list<quint8> info, int wait, quint32 minFrameBytes,
                  quint8 &code, int maxInfoBytes = -1)
    {
        return RunQuery(address, cid2, std::span<const quint8>(info.begin(), info.size()), wait, minFrameBytes, code,
                        maxInfoBytes);
    }
    // ---- live data ----
    // Ask pack number `pack` at `address` for its measurements (or its alarm
    // state) and decode the answer into records[pack - 1]. Only the record of
    // the pack that answered is written; an answer for another pack number, a
    // pack number without a record (other than 1 and 2) or any failure leaves
    // the records as they were. Values beyond the records' capacities are
    // read past and dropped, and fields that a short answer does not reach
    // keep their values. Returns the result code.
    quint8 ReadAnalogData(quint8 address, quint8 pack, std::array<RPackAnalog, MaxPacks> &records);
    quint8 ReadAlarmState(quint8 address, quint8 pack, std::array<RPackAlarm, MaxPacks> &records);

    // ---- parameter block ----
    // Reads the whole parameter block of `pack` into `set` (initialised from
    // the catalogue by the caller); the set is written only after a valid
    // answer with RTN 0, which also sets its PackNo. Parameters whose bytes a
    // short answer does not reach keep their values.
    quint8 ReadParameter(quint8 address, quint8 pack, RParameter &set);
    // Sends the block built from `set`, with the restore flag as its last byte.
    quint8 WriteParameter(quint8 address, const RParameter &set, bool restore);

    // ---- configuration ----
    // A read writes its outputs only after a valid answer with RTN 0, and
    // only the fields the answer holds completely; outputs noted as cleared
    // are set to 0 before the request goes out. Texts travel as 8-bit
    // Latin-1 characters; read texts are trimmed of codes 0..32 at both ends.
    quint8 ReadDateTime(quint8 address, RDeviceTime &time);
    quint8 WriteDateTime(quint8 address, const RDeviceTime &time);
    // Needs an answer of at least 41 decoded bytes; a shorter one leaves all
    // three outputs as they were.
    quint8 ReadDevInfo(quint8 address, QString &deviceName, quint16 &softwareVersion, QString &manufacturer);
    quint8 ReadPackQuantity(quint8 address, quint8 &quantity);
    quint8 WritePackQuantity(quint8 address, quint8 quantity);
    quint8 WriteRecordTime(quint8 address, quint8 pack, quint8 startHour, quint8 startMinute, quint8 endHour,
                           quint8 endMinute, quint16 intervalSeconds);
    // `flags` is set to 0 before sending and holds the flags the controller reports back.
    quint8 WriteEnableFlags(quint8 address, quint8 pack, quint8 sendFlags, quint8 &flags);
    // Capacities in mAh; all three set to 0 before sending.
    quint8 ReadCapacity(quint8 address, quint8 pack, qint32 &design, qint32 &full, qint32 &remain);
    // Each sent as mAh / 10, truncated, low 16 bits.
    quint8 WriteCapacity(quint8 address, quint8 pack, quint32 design, quint32 full, quint32 remain);
    quint8 WriteCycleCount(quint8 address, quint8 pack, quint16 cycles);
    // Needs an answer of at least 41 decoded bytes; a shorter one leaves `code` as it was.
    quint8 ReadBarCode(quint8 address, quint8 pack, QString &code);
    // Sends `code` right-aligned in 30 characters (spaces on the left), or its
    // first 30 characters; a character outside Latin-1 goes out as '?'.
    quint8 WriteBarCode(quint8 address, quint8 pack, const QString &code);
    // Capacity in Ah and energy in kWh; both set to 0 before sending.
    quint8 ReadDischargeAccumulating(quint8 address, quint8 pack, Decimal4 &capacity, Decimal4 &energy);
    // Sends capacity x 10 and energy x 100, truncated toward zero and held
    // within the signed 32-bit range.
    quint8 WriteDischargeAccumulating(quint8 address, quint8 pack, Decimal4 capacity, Decimal4 energy);

    // ---- stored records ----
    // step: 0 start, 1 next, 2 repeat, 3 stop. A stop is sent and its reply
    // collected but not checked: it returns 0 whatever came back.
    // After a valid answer with RTN 0, `endFlag` and `status` take the first
    // two INFO bytes; when the end flag is 0 the record that follows is
    // decoded into `record` (prepared cleared by the caller). A short answer
    // fills only the fields it holds completely.
    // The temperature count T covers the cell sensors, then the ambient and
    // the FET sensor, in that order, so the last sensor sent is the FET one:
    // T = 1 is a FET reading alone, T = 0 no reading at all. Cell sensors
    // beyond the record's 48 are read past.
    quint8 ReadWorkData(quint8 address, quint8 pack, quint8 step, quint8 &endFlag, quint8 &status,
                        RHistoryRecord &record);
    quint8 ReadAlarmData(quint8 address, quint8 pack, quint8 step, quint8 &endFlag, quint8 &status,
                         RHistoryRecord &record);
    quint8 DeleteWorkData(quint8 address, quint8 pack);
    quint8 DeleteAlarmData(quint8 address, quint8 pack);

private:
    friend class TCommandLock;
    // Hands the last exchange's record to the trace, if one is waiting.
    void CommitTrace();

    std::recursive_mutex CommandMutex;
    int LockDepth = 0; // under CommandMutex
    TLinkPort *Link = &DefaultLinkPort();
    TLinkTrace *Trace = &::LinkTrace();
    std::atomic<quint8> OwnPort{1};
    const std::atomic<quint8> *PortSource = &OwnPort;
    // The record of the last exchange until its command ends (under CommandMutex).
    RTraceEntry Pending;
    bool PendingOpen = false;
};
