/*
 * Runs the MQTT gateway. TGateway reads the identity of each configured pack and settles the
 * installation name. It then connects the publisher and hands CliPoll::Sweep a callback that,
 * after each pack's cycle, publishes that pack's availability, discovery configs and a state
 * sample. A per-port record of retained topics is loaded first and saved after each change, so
 * topics left by earlier runs can be emptied once the broker is reached. The publisher is created
 * inside Run and must exist before retain, empty, publish or finish are called.
 */
#include "cli/CliMqtt.h"

#include "cli/CliPoll.h"
#include "cli/MqttGatewayRecord.h"
#include "cli/MqttMessages.h"
#include "cli/MqttPackHealth.h"
#include "cli/MqttPublisher.h"
#include "link/DevOper.h"
#include "model/PackFigures.h"
#include "model/TextOper.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>
#include <optional>
#include <set>

namespace CliMqtt {

namespace {

// Time limit handed to Publisher->Start in Run; a non-empty answer from Start ends the run with a
// failure.
constexpr int ConnectTimeoutMs = 20000;
// Flush and Stop limits used once, in finish, when the sweeps are over.
constexpr int FlushTimeoutMs = 20000;
constexpr int OfflineTimeoutMs = 5000;
// publish calls summarise once this many minutes have passed since the last summary: 15 minutes is
// 900000 ms on SinceSummary.
constexpr int SummaryMinutes = 15;

// Device code and device information of a pack; the result code of the first failed read.
quint8 readIdentity(TCliSession &session, quint8 pack, quint8 address, RPackIdentity &id)
{
    TDevInfo &dev = session.Dev();
    // Starts from a blank identity so that a failed read leaves no fields behind from an earlier
    // pack in the same slot.
    id = RPackIdentity{};
    id.Pack = pack;
    // The device information is read only when the code read succeeded, so the returned code is
    // the first failure.
    quint8 code = dev.ReadBarCode(address, pack, id.DeviceCode);
    if (code == 0)
        code = dev.ReadDevInfo(address, id.DeviceName, id.SoftwareVersion, id.Manufacturer);
    // On no response the session is reopened before the next exchange.
    if (code == ResultCode::NoResponse)
        session.Reopen();
    // Trimmed even when a read failed; callers keep the identity only when the result is 0.
    id.DeviceCode = id.DeviceCode.trimmed();
    return code;
}

// Keys the gateway record file by port: the device path when one was given, else the number, so
// port number 3 gives "port 3".
QString portKey(const RCliOptions &o)
{
    return o.PortPath.isEmpty() ? QStringLiteral("port %1").arg(o.PortNumber) : o.PortPath;
}

// Zero-padded to two base-10 digits: pack 7 prints as "Pack No. 07".
QString packLabel(quint8 pack) { return QStringLiteral("Pack No. %1").arg(pack, 2, 10, QLatin1Char('0')); }

// What the run knows about each pack slot.
struct RPackState
{
    // Empty until a read succeeds; publish resets it when the pack is lost, so the next answer
    // reads it again.
    std::optional<RPackIdentity> Identity;
    int AnnouncedCells = -1; // cell sensors in the configs last published; -1 none yet
    // Samples enqueued for this pack; publish increments it before building each State message, so
    // the first sample carries 1.
    quint64 Samples = 0;
    // Built in the constructor with the --offline-after value; Take turns each sweep's outcome
    // into a change of availability.
    TMqttPackHealth Health;
};

// One gateway run. Run drives the steps in order, and publish does the per-pack work for each poll
// result the sweep delivers.
class TGateway
{
public:
    // The record file is chosen per port, so gateways on different ports keep separate names and
    // topic lists. Each slot's health gets the offline threshold.
    TGateway(TCliSession &session, const TCliOutput &out)
        : Session(session), Out(out), Record(TMqttGatewayRecord::FileFor(portKey(session.Options())))
    {
        for (RPackState &s : States)
            s.Health = TMqttPackHealth(session.Options().Mqtt.OfflineAfter);
    }

    // The order matters. The name must be known before settings builds the client id and will
    // topic. The record is saved before connecting, so a derived name is kept even if the broker
    // refuses. Stale topics can only be emptied once the publisher runs.
    int Run()
    {
        const RMqttOptions &m = Session.Options().Mqtt;
        QString password, error;
        if (!MqttOptions::ReadPassword(m, password, error))
            return Out.Fail(error);
        // A record that cannot be loaded is only reported; the run goes on.
        if (const QString problem = Record.Load(); !problem.isEmpty())
            Out.ErrorLine(QStringLiteral("MQTT: ") + problem);
        // Identities are read before naming because chooseName may fall back on a pack's device
        // code.
        readIdentities();
        Names = {m.TopicPrefix, chooseName()};
        if (Names.Name.isEmpty())
            return Out.Fail(QStringLiteral("no pack reported a device code to name the installation; give --name"));
        saveRecord();

        // The publisher's own log lines go to the error output.
        Publisher.emplace(settings(password), [this](const QString &line) { Out.ErrorLine(line); });
        if (const QString failed = Publisher->Start(ConnectTimeoutMs); !failed.isEmpty())
            return Out.Fail(failed);
        Out.ErrorLine(QStringLiteral("MQTT: publishing to %1:%2 as %3/%4")
                          .arg(m.Host)
                          .arg(m.EffectivePort())
                          .arg(Names.Prefix, Names.Name));
        // The status is retained as Online; the will set in settings carries Offline for the
        // broker to publish if the connection drops unexpectedly.
        retain(MqttMessages::StatusTopic(Names), MqttMessages::Online);
        retireUnserved();
        saveRecord();

        // The summary clock starts with the sweeps, so the first summary comes 15 minutes into
        // polling.
        SinceSummary.start();
        CliPoll::Sweep(
            Session, Out, [this](const RLivePoll &p) { return publish(p); }, CliPoll::TSweepErrors::Quiet);
        // After the last sweep, a final summary covers the sweeps since the previous one.
        summarise();
        return finish();
    }

private:
    RMqttSettings settings(const QString &password) const
    {
        const RMqttOptions &m = Session.Options().Mqtt;
        RMqttSettings s;
        s.Host = m.Host;
        s.Port = m.EffectivePort();
        // Joining the name with the process id keeps two runs with the same name on one host from
        // sharing a client id.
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

    // Pack numbers outside 1..MaxPacks fall back to slot 0, so the index never leaves the array.
    RPackState &state(quint8 pack) { return States[size_t(pack >= 1 && pack <= MaxPacks ? pack - 1 : 0)]; }

    // Packs that do not answer here stay unknown; announceIfNeeded reads them when they first
    // answer a sweep.
    void readIdentities()
    {
        for (const auto &[pack, address] : CliPoll::Packs(Session.Options())) {
            RPackIdentity id;
            if (readIdentity(Session, pack, address, id) == 0)
                state(pack).Identity = id;
        }
    }

    // --name, else the name kept for this port, else the device code of the
    // first pack that answered, which is then kept.
    QString chooseName()
    {
        const RMqttOptions &m = Session.Options().Mqtt;
        if (!m.Name.isEmpty())
            return m.Name;
        if (!Record.DerivedName().isEmpty())
            return Record.DerivedName();
        for (const auto &[pack, address] : CliPoll::Packs(Session.Options())) {
            const auto &id = state(pack).Identity;
            // CleanName may reduce a code to nothing, in which case the next pack is tried.
            const QString name = id ? MqttOptions::CleanName(id->DeviceCode) : QString();
            if (!name.isEmpty()) {
                Record.SetDerivedName(name);
                return name;
            }
        }
        // No name: Run then fails and asks for --name.
        return {};
    }

    void saveRecord()
    {
        // saveRecord runs after every sample, so a save problem is printed once and again only
        // when its text changes.
        if (const QString problem = Record.Save(); !problem.isEmpty() && problem != LastRecordProblem) {
            Out.ErrorLine(QStringLiteral("MQTT: ") + problem);
            LastRecordProblem = problem;
        }
    }

    void retain(const QByteArray &topic, const QByteArray &payload)
    {
        Publisher->SetRetained(topic, payload);
        // Every retained topic is recorded, so a later run knows what it may have to retire.
        Record.Add(topic);
    }

    // An empty retained message deletes the topic at the broker; for a
    // discovery config, Home Assistant then removes the entity.
    void empty(const QByteArray &topic)
    {
        Publisher->SetRetained(topic, QByteArray());
        Record.Remove(topic);
    }

    bool served(const QByteArray &topic) const
    {
        // A topic is kept when it is the gateway status topic or belongs to a pack swept now.
        // Topics under a former name, or of a pack beyond --packs, fail both tests.
        if (topic == MqttMessages::StatusTopic(Names))
            return true;
        for (const auto &[pack, address] : CliPoll::Packs(Session.Options()))
            if (MqttMessages::BelongsToPack(Names, pack, topic))
                return true;
        return false;
    }

    // Empties what an earlier run published and this one does not serve.
    void retireUnserved()
    {
        // Topics are collected first and emptied afterwards, because empty removes entries from
        // the record being iterated.
        std::vector<QByteArray> gone;
        for (const QByteArray &topic : Record.Retained())
            if (!served(topic))
                gone.push_back(topic);
        for (const QByteArray &topic : gone)
            empty(topic);
        if (!gone.empty())
            Out.ErrorLine(
                QStringLiteral("MQTT: removed %1 retained topics this gateway no longer serves").arg(gone.size()));
    }

    // Publishes the discovery configs of a pack and empties those of its
    // former ones that are no longer among them.
    void announce(const RPackIdentity &id, int cells)
    {
        const auto configs = MqttMessages::Discovery(Names, id, cells);
        std::set<QByteArray> now;
        for (const RMqttMessage &m : configs)
            now.insert(m.Topic);
        // The availability topic is spared: announce replaces only configs, and availability is
        // written by publish.
        const QByteArray availability = MqttMessages::AvailabilityTopic(Names, id.Pack);
        std::vector<QByteArray> gone;
        for (const QByteArray &topic : Record.Retained())
            if (topic != availability && MqttMessages::BelongsToPack(Names, id.Pack, topic) && !now.count(topic))
                gone.push_back(topic);
        for (const QByteArray &topic : gone)
            empty(topic);
        for (const RMqttMessage &m : configs)
            retain(m.Topic, m.Payload);
        // Storing the cell count stops announceIfNeeded from repeating the configs until the count
        // changes.
        state(id.Pack).AnnouncedCells = cells;
        saveRecord();
    }

    // The device of a pack that answers: read its identity when unknown, and
    // publish its configs when new or when its cell count changed (--cells).
    void announceIfNeeded(const RLivePoll &p)
    {
        const quint8 pack = p.Analog.PackNo;
        RPackState &s = state(pack);
        if (!s.Identity) {
            RPackIdentity id;
            if (readIdentity(Session, pack, p.Address, id) != 0)
                return;
            s.Identity = id;
            // -1 forces announce even when the count matches what was announced for the pack
            // formerly in this slot.
            s.AnnouncedCells = -1;
        }
        // Without --cells the count is 0, so the configs are published once per identity.
        const int cells = Session.Options().Mqtt.CellSensors ? ReportedCells(p.Analog, p.Alarm) : 0;
        if (cells != s.AnnouncedCells)
            announce(*s.Identity, cells);
    }

    void reportChange(const RLivePoll &p, TMqttPackHealth::Change change, const TMqttPackHealth &h)
    {
        const QString pack = packLabel(p.Analog.PackNo);
        // The analog result takes precedence; the alarm result explains the failure only when the
        // analog read succeeded.
        const quint8 code = p.AnalogResult != 0 ? p.AnalogResult : p.AlarmResult;
        const QString why = code != 0 ? TTextOper().GetErrorText(code) : QString();
        switch (change) {
        case TMqttPackHealth::Change::Lost:
            Out.ErrorLine(QStringLiteral("%1: lost, no answer in %2 sweeps in a row (%3); shown as unavailable")
                              .arg(pack)
                              .arg(h.FailedInRow())
                              .arg(why));
            break;
        case TMqttPackHealth::Change::NeverSeen:
            Out.ErrorLine(QStringLiteral("%1: no answer in %2 sweeps since the start (%3); shown as unavailable")
                              .arg(pack)
                              .arg(h.FailedInRow())
                              .arg(why));
            break;
        case TMqttPackHealth::Change::Back:
            Out.ErrorLine(QStringLiteral("%1: answering again after %2 failed sweeps").arg(pack).arg(h.LastOutage()));
            break;
        case TMqttPackHealth::Change::Answered:
        case TMqttPackHealth::Change::None: break;
        }
    }

    // Every quarter of an hour: how many sweeps failed, when any did.
    void summarise()
    {
        std::vector<MqttPackHealth::RPackCount> counts;
        for (const auto &[pack, address] : CliPoll::Packs(Session.Options())) {
            TMqttPackHealth &h = state(pack).Health;
            counts.push_back({pack, h.Sweeps(), h.Failures()});
            // Counts restart after each summary, so every line covers only its own period.
            h.RestartCount();
        }
        // Rounded to the nearest minute: 14 min 40 s is 880000 ms, plus 30000 gives 910000, which
        // divides to 15.
        const int minutes = int((SinceSummary.elapsed() + 30000) / 60000);
        if (const QString line = MqttPackHealth::Summary(counts, minutes); !line.isEmpty())
            Out.ErrorLine(QStringLiteral("MQTT: ") + line);
        SinceSummary.restart();
    }

    // After each pack's cycle: its device when new, its availability when it
    // changed, its sample.
    bool publish(const RLivePoll &p)
    {
        const quint8 pack = p.Analog.PackNo;
        RPackState &s = state(pack);
        // A sweep counts as answered only when both the analog and the alarm reads succeeded.
        const bool answered = p.AnalogResult == 0 && p.AlarmResult == 0;
        const TMqttPackHealth::Change change = s.Health.Take(answered);
        if (change == TMqttPackHealth::Change::Lost)
            s.Identity.reset(); // read again when it is back: it may be another pack now
        if (answered)
            announceIfNeeded(p);
        // Any change other than None rewrites the retained availability from Available().
        if (change != TMqttPackHealth::Change::None)
            retain(MqttMessages::AvailabilityTopic(Names, pack),
                   s.Health.Available() ? MqttMessages::Online : MqttMessages::Offline);
        reportChange(p, change, s.Health);
        saveRecord();
        // The sample is queued whether or not the pack answered.
        Publisher->Enqueue(MqttMessages::State(Names, p, ++s.Samples));
        if (SinceSummary.hasExpired(qint64(SummaryMinutes) * 60000))
            summarise();
        // Always true for the sweep.
        return true;
    }

    int finish()
    {
        // Flush and Stop both run, whatever the flush gives.
        const bool flushed = Publisher->Flush(FlushTimeoutMs);
        Publisher->Stop(MqttMessages::StatusTopic(Names), MqttMessages::Offline, OfflineTimeoutMs);
        const RMqttCounts c = Publisher->Counts();
        Out.ErrorLine(QStringLiteral("MQTT: %1 samples delivered, %2 dropped, %3 undelivered")
                          .arg(c.Delivered)
                          .arg(c.Dropped)
                          .arg(c.Waiting));
        // Exit 1 when the queue did not empty in time or any sample was dropped.
        return flushed && c.Dropped == 0 ? 0 : 1;
    }

    TCliSession &Session;
    const TCliOutput &Out;
    TMqttGatewayRecord Record;
    QString LastRecordProblem;
    RMqttNames Names;
    // One slot per pack number, at index pack - 1.
    std::array<RPackState, MaxPacks> States{};
    // Optional because its settings need Names, which are known only inside Run.
    std::optional<TMqttPublisher> Publisher;
    QElapsedTimer SinceSummary;
};

} // namespace

// Each call builds a fresh gateway, so no run state outlives the call.
int Run(TCliSession &session, const TCliOutput &out) { return TGateway(session, out).Run(); }

} // namespace CliMqtt
