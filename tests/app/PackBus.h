/*
 * A scripted pack controller on a pseudo-terminal. PtyResponder passes each request to Answer,
 * which records its address and command under Mutex. Answer then stays quiet for silent or unknown
 * addresses, or builds a binary payload and wraps it with FrameText::response. The settings are
 * atomics or guarded by Mutex, so a test can change them between requests while the responder
 * thread is reading them.
 */
#pragma once
// A two-pack bus on a pseudo-terminal for the window tests: answers the
// polling commands (analog values, alarm state, device code, device
// information) of packs at addresses 1 and 2 with realistic values, can keep
// one address silent, and counts the requests per address and command.

#include "FrameText.h"
#include "PtyResponder.h"
#include "model/UPSDef.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <array>
#include <atomic>

class PackBus
{
public:
    static constexpr quint8 CidAnalog = 0x42;
    static constexpr quint8 CidAlarm = 0x44;
    static constexpr quint8 CidDevInfo = 0x51;
    static constexpr quint8 CidBarCode = 0xE9;

    struct Request
    {
        quint8 Address;
        quint8 Cid2;
    };

    PackBus()
    {
        // The handler captures this; Responder is declared last, so it stops answering before the
        // other members are destroyed.
        Responder.setHandler([this](const QByteArray &request) { return Answer(request); });
    }

    QString DevicePath() const { return Responder.devicePath(); }
    bool IsOpen() const { return Responder.isOpen(); }
    // Masking keeps the index within 0..3; for example, address 5 uses slot 1.
    void SetSilent(quint8 address, bool silent) { Silent[address & 3] = silent; }
    void SetStatus(quint8 address, int byte, quint8 value)
    {
        QMutexLocker lock(&Mutex);
        Status[address & 3][byte] = value;
    }
    void SetCellCount(int cells) { CellCount = cells; }

    // Requests seen so far, in order (answered or not).
    QList<Request> Requests() const
    {
        QMutexLocker lock(&Mutex);
        return Seen;
    }
    // Counts over a copy taken under the lock, so new requests can keep arriving meanwhile.
    int Count(quint8 address, quint8 cid2) const
    {
        int n = 0;
        for (const Request &r : Requests())
            n += r.Address == address && r.Cid2 == cid2;
        return n;
    }
    int Count() const { return int(Requests().size()); }
    void ClearRequests()
    {
        QMutexLocker lock(&Mutex);
        Seen.clear();
    }

    // The cell voltage the bus reports for a pack and cell (1-based).
    static quint16 CellVoltage(quint8 address, int cell)
    {
        // For example, address 1 and cell 4 give 3280 + 10 + (28 % 23) = 3295.
        return quint16(3280 + address * 10 + (cell * 7) % 23);
    }

private:
    static quint8 HexByte(const QByteArray &text, int pos)
    {
        // Reads two hex characters at pos, so "1F" gives 31; text that is not hex gives 0.
        return quint8(text.mid(pos, 2).toUInt(nullptr, 16));
    }
    // Writes big-endian, high byte first.
    static void PutWord(QByteArray &b, quint16 w) { b.append(char(w >> 8)).append(char(w & 0xFF)); }
    static void PutLong(QByteArray &b, qint32 v)
    {
        // Goes through quint32, so a negative value keeps its bit pattern, high word first.
        PutWord(b, quint16(quint32(v) >> 16));
        PutWord(b, quint16(quint32(v) & 0xFFFF));
    }

    QByteArray Answer(const QByteArray &request)
    {
        // Requests shorter than 13 bytes are neither recorded nor answered.
        if (request.size() < 13)
            return {};
        const quint8 address = HexByte(request, 3);
        const quint8 cid2 = HexByte(request, 7);
        {
            QMutexLocker lock(&Mutex);
            // Recorded before the silence check, so requests to a silent pack are still counted.
            Seen.append({address, cid2});
        }
        // An empty reply means nothing is sent back.
        if (address < 1 || address > 2 || Silent[address])
            return {};
        // Requests of 17 bytes or more carry a pack number at offset 13; shorter ones use the
        // address.
        const quint8 pack = request.size() >= 17 ? HexByte(request, 13) : address;
        switch (cid2) {
        case CidAnalog: return FrameText::response(address, 0, AnalogInfo(address, pack));
        case CidAlarm: return FrameText::response(address, 0, AlarmInfo(address, pack));
        case CidDevInfo: return FrameText::response(address, 0, DevInfoText(address));
        case CidBarCode: return FrameText::response(address, 0, BarCodeInfo(address, pack));
        // An unknown command gets return code 0x04 with an empty payload.
        default: return FrameText::response(address, 0x04, {});
        }
    }

    QByteArray AnalogInfo(quint8 address, quint8 pack) const
    {
        QByteArray b;
        // Read once, so the count byte and the loop agree even if SetCellCount runs meanwhile.
        const int cells = CellCount;
        b.append(char(pack)).append(char(cells));
        for (int c = 1; c <= cells; ++c)
            PutWord(b, CellVoltage(address, c));
        b.append(char(4));
        for (int t = 0; t < 4; ++t)
            PutWord(b, quint16(40 + 24 + address + t)); // 25.. °C
        // The negative current passes through qint16, so -125 is sent as 0xFF83.
        PutWord(b, quint16(qint16(address == 1 ? -125 : 52))); // -12.5 A, 5.2 A
        PutWord(b, quint16(528 + address));                      // 52.9 V
        PutWord(b, quint16(8650 + address * 100));               // 87.5 Ah
        b.append(char(2));                                       // 32 balance bytes
        PutWord(b, 10000);                                       // 100.00 Ah
        PutWord(b, quint16(120 + address));
        b.append(char(86 + address)).append(char(98));
        QByteArray balance(32, '\0');
        balance[31] = char(0x05); // cells 1 and 3 balancing
        b.append(balance);
        PutWord(b, quint16(527 + address));
        PutLong(b, 1250000);
        PutLong(b, 740);
        return b;
    }

    QByteArray AlarmInfo(quint8 address, quint8 pack) const
    {
        QByteArray b;
        b.append(char(pack)).append(char(CellCount));
        b.append(QByteArray(CellCount, '\0'));
        b.append(char(4)).append(QByteArray(4, '\0'));
        b.append(char(0)).append(char(0)).append(char(0)); // current, voltage, skipped
        // The status bytes are copied under Mutex because SetStatus writes them from the test
        // thread.
        QMutexLocker lock(&Mutex);
        for (quint8 s : Status[address & 3])
            b.append(char(s));
        return b;
    }

    static QByteArray DevInfoText(quint8 address)
    {
        // Fixed-width fields: 10 characters, a word, then 20 characters.
        QByteArray b = QByteArray("BMS-16S   ").left(10);
        PutWord(b, quint16(380 + address));
        b.append(QByteArray("Velmora Energy       ").left(20));
        return b;
    }

    static QByteArray BarCodeInfo(quint8 address, quint8 pack)
    {
        QByteArray b;
        b.append(char(pack));
        // The code ends with the address digit and is padded with spaces to 30 characters.
        b.append(QByteArray("VB48100-2208-000").append(char('0' + address)).leftJustified(30, ' '));
        return b;
    }

    mutable QMutex Mutex;
    QList<Request> Seen;
    // Atomics so the test thread can flip them while the responder thread reads them.
    std::array<std::atomic<bool>, 4> Silent{};
    std::array<std::array<quint8, StatusBytes>, 4> Status{};
    std::atomic<int> CellCount{16};
    // Last, so it stops answering before the state above goes away.
    PtyResponder Responder;
};
