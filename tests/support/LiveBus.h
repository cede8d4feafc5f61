#pragma once
// The pack simulator on a pseudo-terminal for the window tests, answering at
// once (no line pacing), with a log of every request that reached the line
// (answered or not), by address and command.
//
// InMemory() is a link port that hands each request to the same simulator in
// memory and takes its answer back at once, so no exchange can time out
// however loaded the machine is; the port itself (open, close, a vanished
// device) stays the pseudo-terminal's.

#include "link/LinkPort.h"
#include "sim/SimEngine.h"
#include "sim/SimPtyServer.h"

#include <algorithm>
#include <atomic>
#include <functional>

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
        Server->SetLogger([this](const QByteArray &request, const RSimReply &) { Note(request); });
    }
    ~LiveBus() { Unplug(); }

    // Two packs whose live values stay as set, so the panels can be checked.
    static TSimConfig HeldConfig()
    {
        TSimConfig c;
        c.Hold = true;
        return c;
    }

    bool Start()
    {
        const bool started = Server->Start();
        Path = Server->DevicePath();
        return started;
    }
    QString DevicePath() const { return Path; }
    // The device vanishes: the pseudo-terminal closes; through InMemory() the
    // port can no longer be opened and exchanges fail.
    void Unplug()
    {
        Plugged = false;
        if (Server)
            Server->Stop();
        Server.reset();
    }
    TLinkPort &InMemory() { return Memory; }
    // Called in the exchanging thread with each request that reaches the
    // in-memory port, before it is answered (a test may hold it there).
    void SetBeforeAnswer(std::function<void(const QByteArray &request)> hook)
    {
        QMutexLocker lock(&Mutex);
        BeforeAnswer = std::move(hook);
    }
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
    class MemoryPort : public TLinkPort
    {
    public:
        explicit MemoryPort(LiveBus &bus) : Bus(bus) { }
        void Init(quint8 port) override { SerialLinkPort().Init(port); }
        // Once unplugged the device stays gone, even should the system hand
        // its pseudo-terminal number to someone else.
        bool Open(quint8 port) override { return Bus.Plugged && SerialLinkPort().Open(port); }
        int Close(quint8 port) override { return SerialLinkPort().Close(port); }
        bool IsOpen(quint8 port) override { return Bus.Plugged && SerialLinkPort().IsOpen(port); }
        int Exchange(quint8 port, std::span<const char> request, std::span<char> reply, int) override
        {
            if (!IsOpen(port))
                return -1;
            const QByteArray text(request.data(), qsizetype(request.size()));
            Bus.Note(text);
            std::function<void(const QByteArray &)> hook;
            {
                QMutexLocker lock(&Bus.Mutex);
                hook = Bus.BeforeAnswer;
            }
            if (hook)
                hook(text);
            const QByteArray answer = Bus.Engine->Handle(text).Text;
            const auto stored = std::min(std::size_t(answer.size()), reply.size());
            std::copy_n(answer.constData(), stored, reply.data());
            return int(stored);
        }

    private:
        LiveBus &Bus;
    };

    void Note(const QByteArray &request)
    {
        if (request.size() < 9)
            return;
        const Request r{quint8(request.mid(3, 2).toUInt(nullptr, 16)), quint8(request.mid(7, 2).toUInt(nullptr, 16))};
        QMutexLocker lock(&Mutex);
        Seen.append(r);
    }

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
    QString Path;
    std::atomic<bool> Plugged{true};
    std::function<void(const QByteArray &)> BeforeAnswer;
    MemoryPort Memory{*this};
};
