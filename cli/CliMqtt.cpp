#include "cli/CliMqtt.h"

#include "cli/CliPoll.h"
#include "cli/MqttMessages.h"
#include "cli/MqttPublisher.h"
#include "link/DevOper.h"

#include <QCoreApplication>

#include <array>
#include <optional>

namespace CliMqtt {

namespace {

constexpr int ConnectTimeoutMs = 20000;
constexpr int FlushTimeoutMs = 20000;
constexpr int OfflineTimeoutMs = 5000;

// Device code and device information of a pack; the result code of the first failed read.
quint8 readIdentity(TCliSession &session, quint8 pack, quint8 address, RPackIdentity &id)
{
    TDevInfo &dev = session.Dev();
    id = RPackIdentity{};
    id.Pack = pack;
    quint8 code = dev.ReadBarCode(address, pack, id.DeviceCode);
    if (code == 0)
        code = dev.ReadDevInfo(address, id.DeviceName, id.SoftwareVersion, id.Manufacturer);
    if (code == ResultCode::NoResponse)
        session.Reopen();
    id.DeviceCode = id.DeviceCode.trimmed();
    return code;
}

// What the run knows about each pack slot.
struct RPackState
{
    std::optional<RPackIdentity> Identity;
    quint64 Samples = 0;
};

class TGateway
{
public:
    TGateway(TCliSession &session, const TCliOutput &out) : Session(session), Out(out) {}

    int Run()
    {
        const RMqttOptions &m = Session.Options().Mqtt;
        QString password, error;
        if (!MqttOptions::ReadPassword(m, password, error))
            return Out.Fail(error);
        readIdentities();
        Names = {m.TopicPrefix, m.Name.isEmpty() ? nameFromPacks() : m.Name};
        if (Names.Name.isEmpty())
            return Out.Fail(QStringLiteral("no pack reported a device code to name the installation; give --name"));

        Publisher.emplace(settings(password), [this](const QString &line) { Out.ErrorLine(line); });
        if (const QString failed = Publisher->Start(ConnectTimeoutMs); !failed.isEmpty())
            return Out.Fail(failed);
        Out.ErrorLine(QStringLiteral("MQTT: publishing to %1:%2 as %3/%4")
                          .arg(m.Host).arg(m.EffectivePort()).arg(Names.Prefix, Names.Name));
        Publisher->SetRetained(MqttMessages::StatusTopic(Names), MqttMessages::Online);
        for (const RPackState &p : States)
            if (p.Identity)
                announce(*p.Identity);

        CliPoll::Sweep(Session, Out, [this](const RLivePoll &p) { return publish(p); });
        return finish();
    }

private:
    RMqttSettings settings(const QString &password) const
    {
        const RMqttOptions &m = Session.Options().Mqtt;
        RMqttSettings s;
        s.Host = m.Host;
        s.Port = m.EffectivePort();
        s.ClientId = QStringLiteral("velmora-%1-%2").arg(Names.Name).arg(QCoreApplication::applicationPid());
        s.Username = m.Username;
        s.Password = password;
        s.CaFile = m.CaFile;
        s.WillTopic = MqttMessages::StatusTopic(Names);
        s.WillPayload = MqttMessages::Offline;
        s.Qos = m.Qos;
        s.QueueLimit = std::size_t(m.QueueLimit);
        return s;
    }

    RPackState &state(quint8 pack) { return States[size_t(pack >= 1 && pack <= MaxPacks ? pack - 1 : 0)]; }

    void readIdentities()
    {
        for (const auto &[pack, address] : CliPoll::Packs(Session.Options())) {
            RPackIdentity id;
            if (readIdentity(Session, pack, address, id) == 0)
                state(pack).Identity = id;
        }
    }

    QString nameFromPacks() const
    {
        for (const auto &[pack, address] : CliPoll::Packs(Session.Options())) {
            const auto &id = States[size_t(pack - 1)].Identity;
            if (id && !MqttOptions::CleanName(id->DeviceCode).isEmpty())
                return MqttOptions::CleanName(id->DeviceCode);
        }
        return {};
    }

    void announce(const RPackIdentity &id)
    {
        for (const RMqttMessage &m : MqttMessages::Discovery(Names, id))
            Publisher->SetRetained(m.Topic, m.Payload);
    }

    // After each pack's cycle: its availability, its identity when new, its sample.
    bool publish(const RLivePoll &p)
    {
        const quint8 pack = p.Analog.PackNo;
        RPackState &s = state(pack);
        const bool answered = p.AnalogResult == 0 && p.AlarmResult == 0;
        if (p.AnalogResult == ResultCode::NoResponse)
            s.Identity.reset(); // read again when it is back, as after a lost link
        if (answered && !s.Identity) {
            RPackIdentity id;
            if (readIdentity(Session, pack, p.Address, id) == 0) {
                s.Identity = id;
                announce(id);
            }
        }
        Publisher->SetRetained(MqttMessages::AvailabilityTopic(Names, pack),
                               answered ? MqttMessages::Online : MqttMessages::Offline);
        Publisher->Enqueue(MqttMessages::State(Names, p, ++s.Samples));
        return true;
    }

    int finish()
    {
        const bool flushed = Publisher->Flush(FlushTimeoutMs);
        Publisher->Stop(MqttMessages::StatusTopic(Names), MqttMessages::Offline, OfflineTimeoutMs);
        const RMqttCounts c = Publisher->Counts();
        Out.ErrorLine(QStringLiteral("MQTT: %1 samples delivered, %2 dropped, %3 undelivered")
                          .arg(c.Delivered).arg(c.Dropped).arg(c.Waiting));
        return flushed && c.Dropped == 0 ? 0 : 1;
    }

    TCliSession &Session;
    const TCliOutput &Out;
    RMqttNames Names;
    std::array<RPackState, MaxPacks> States{};
    std::optional<TMqttPublisher> Publisher;
};

} // namespace

int Run(TCliSession &session, const TCliOutput &out)
{
    return TGateway(session, out).Run();
}

} // namespace CliMqtt
