#pragma once
// The pack simulator on a pseudo-terminal for the window tests, answering at
// once (no line pacing), with a log of every request that reached the line
// (answered or not), by address and command.

#include "sim/SimEngine.h"
#include "sim/SimPtyServer.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <memory>

class LiveBus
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
        bool operator==(const Request &) const = default;
    };

    explicit LiveBus(const TSimConfig &config = HeldConfig())
        : Engine(std::make_unique<TSimEngine>(config)), Server(std::make_unique<TSimPtyServer>(*Engine, Fast()))
    {
        Server->SetLogger([this](const QByteArray &request, const RSimReply &) {
            if (request.size() < 9)
                return;
            const Request r{quint8(request.mid(3, 2).toUInt(nullptr, 16)),
                            quint8(request.mid(7, 2).toUInt(nullptr, 16))};
            QMutexLocker lock(&Mutex);
            Seen.append(r);
        });
    }
    ~LiveBus() { Server->Stop(); }

    // Two packs whose live values stay as set, so the panels can be checked.
    static TSimConfig HeldConfig()
    {
        TSimConfig c;
        c.Hold = true;
        return c;
    }

    bool Start() { return Server->Start(); }
    QString DevicePath() const { return Server->DevicePath(); }
    TSimEngine &Sim() { return *Engine; }

    QList<Request> Requests() const
    {
        QMutexLocker lock(&Mutex);
        return Seen;
    }
    int Count(quint8 address, quint8 cid2) const { return int(Requests().count(Request{address, cid2})); }
    int Count() const { return int(Requests().size()); }
    void ClearRequests()
    {
        QMutexLocker lock(&Mutex);
        Seen.clear();
    }

private:
    static RSimServerOptions Fast()
    {
        RSimServerOptions o;
        o.Pacing = false;
        o.TurnaroundMs = 0;
        return o;
    }

    mutable QMutex Mutex;
    QList<Request> Seen;
    std::unique_ptr<TSimEngine> Engine;
    std::unique_ptr<TSimPtyServer> Server;
};
