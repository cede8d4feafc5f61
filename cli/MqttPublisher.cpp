/*
 * Drives one libmosquitto client through its life. Start configures it and waits on the calling
 * thread for the broker's first answer, then hands the client to a network thread that reruns the
 * library loop after fatal errors. Callbacks from that loop forward to connected, disconnected and
 * published, which under Mutex move the outbox forward one sample at a time and resend the
 * retained messages after each connection. Enqueue, SetRetained, Flush and Stop come from the poll
 * thread and meet the callbacks through Mutex and the Changed condition variable.
 */
#include "cli/MqttPublisher.h"

#include <mosquitto.h>

#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>

namespace {

// Slice of each mosquitto_loop call while Start waits, so the timeout and ConnectResult are
// checked about every 100 ms.
constexpr int FirstAnswerStepMs = 100;

void initLibrary()
{
    // The library is initialised once per process, however many publishers are created.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString libraryError(int rc, int savedErrno)
{
    // MOSQ_ERR_ERRNO puts the cause in errno, which callers save right after the failing call
    // because later calls may overwrite it.
    if (rc == MOSQ_ERR_ERRNO)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// Empty text gives an empty array, which orNull turns into a null pointer, so an empty password is
// passed as none.
QByteArray utf8OrNull(const QString &text) { return text.isEmpty() ? QByteArray() : text.toUtf8(); }

const char *orNull(const QByteArray &bytes) { return bytes.isEmpty() ? nullptr : bytes.constData(); }

} // namespace

// Outbox is sized from the member Settings, not the moved-from parameter; this works because
// Settings is declared before Outbox.
TMqttPublisher::TMqttPublisher(RMqttSettings settings, Log log)
    : Settings(std::move(settings)), Report(std::move(log)), Client(nullptr, mosquitto_destroy),
      Outbox(Settings.QueueLimit)
{ }

TMqttPublisher::~TMqttPublisher() { endNetwork(); }

void TMqttPublisher::endNetwork()
{
    // Nothing to do when Start never launched the thread. Stopping is set and announced first so
    // that a back-off wait in runNetwork returns at once.
    if (!Network.joinable())
        return;
    {
        std::lock_guard lock(Mutex);
        Stopping = true;
        Changed.notify_all();
    }
    // Ends libmosquitto's loop; while it waits to reconnect, that may take up
    // to the longest back-off.
    mosquitto_disconnect(Client.get());
    Network.join();
}

void TMqttPublisher::runNetwork()
{
    // The back-off is kept across restarts: with 1 and 30 s the waits are 1, 2, 4, 8, 16, 30, 30
    // s.
    int pause = Settings.ReconnectMinSeconds;
    for (;;) {
        const int rc = mosquitto_loop_forever(Client.get(), -1, 1);
        std::unique_lock lock(Mutex);
        // The loop returns both on a fatal error and after endNetwork's disconnect; Stopping tells
        // the two apart.
        if (Stopping)
            return;
        Report(QStringLiteral("MQTT: network error (%1); trying again in %2 s")
                   .arg(QString::fromUtf8(mosquitto_strerror(rc)))
                   .arg(pause));
        if (Changed.wait_for(lock, std::chrono::seconds(pause), [this] { return Stopping; }))
            return;
        pause = std::min(pause * 2, Settings.ReconnectMaxSeconds);
        // Mutex is released before the network call so the poll thread is not held up by it.
        lock.unlock();
        // Nothing to wait for when the attempt fails: the loop then keeps trying on its own.
        mosquitto_reconnect(Client.get());
    }
}

QString TMqttPublisher::configure()
{
    initLibrary();
    // This object is the user data every static callback casts back to.
    Client.reset(mosquitto_new(Settings.ClientId.toUtf8().constData(), true, this));
    if (!Client)
        return QStringLiteral("cannot create the MQTT client: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    mosquitto *c = Client.get();
    mosquitto_int_option(c, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (!Settings.Username.isEmpty()) {
        const QByteArray user = Settings.Username.toUtf8(), password = utf8OrNull(Settings.Password);
        if (const int rc = mosquitto_username_pw_set(c, user.constData(), orNull(password)); rc != MOSQ_ERR_SUCCESS)
            return QStringLiteral("user name or password not usable: %1").arg(libraryError(rc, errno));
    }
    if (!Settings.CaFile.isEmpty()) {
        const QByteArray ca = Settings.CaFile.toLocal8Bit();
        // Only the CA file is given; no client certificate or key.
        if (const int rc = mosquitto_tls_set(c, ca.constData(), nullptr, nullptr, nullptr, nullptr);
            rc != MOSQ_ERR_SUCCESS)
            return QStringLiteral("TLS set-up with %1 failed: %2").arg(Settings.CaFile, libraryError(rc, errno));
    }
    if (!Settings.WillTopic.isEmpty()) {
        // The will is QoS 1 and retained, so the broker keeps it as the topic's value after an
        // unexpected loss.
        const int rc = mosquitto_will_set(c, Settings.WillTopic.constData(), int(Settings.WillPayload.size()),
                                          Settings.WillPayload.constData(), 1, true);
        if (rc != MOSQ_ERR_SUCCESS)
            return QStringLiteral("last will not accepted: %1").arg(libraryError(rc, errno));
    }
    mosquitto_reconnect_delay_set(c, unsigned(Settings.ReconnectMinSeconds), unsigned(Settings.ReconnectMaxSeconds),
                                  true);
    mosquitto_connect_callback_set(c, onConnect);
    mosquitto_disconnect_callback_set(c, onDisconnect);
    mosquitto_publish_callback_set(c, onPublish);
    return {};
}

QString TMqttPublisher::Start(int timeoutMs)
{
    if (QString error = configure(); !error.isEmpty())
        return error;
    const QString where = QStringLiteral("%1:%2").arg(Settings.Host).arg(Settings.Port);
    int rc =
        mosquitto_connect(Client.get(), Settings.Host.toUtf8().constData(), Settings.Port, Settings.KeepAliveSeconds);
    // Saved at once for libraryError, before the loop's calls can overwrite errno.
    int savedErrno = errno;
    // The first answer is awaited here, on this thread, so that a refused
    // handshake shows as an error code rather than ending the network thread quietly.
    QElapsedTimer waited;
    waited.start();
    int answer = -1;
    while (rc == MOSQ_ERR_SUCCESS) {
        {
            // The lock covers only the read, because the connect callback that sets ConnectResult
            // runs inside mosquitto_loop on this thread and locks Mutex itself.
            std::lock_guard lock(Mutex);
            answer = ConnectResult;
        }
        if (answer != -1 || waited.hasExpired(timeoutMs))
            break;
        rc = mosquitto_loop(Client.get(), FirstAnswerStepMs, 1);
        savedErrno = errno;
    }
    {
        // Read again, since the last loop step may have delivered the answer.
        std::lock_guard lock(Mutex);
        answer = ConnectResult;
    }
    // 0 is the broker's acceptance; only then is the client switched to threaded use and given to
    // the network thread.
    if (answer == 0) {
        mosquitto_threaded_set(Client.get(), true);
        Network = std::thread([this] { runNetwork(); });
        return {};
    }
    mosquitto_disconnect(Client.get());
    // The checks go from most to least specific: a refusal code, a TLS failure, a timeout with the
    // link still up, a close before answering, then any other error. A timeout of 1500 ms is
    // reported as 1 s.
    if (answer > 0)
        return QStringLiteral("the MQTT broker %1 refused the connection: %2")
            .arg(where, QString::fromUtf8(mosquitto_connack_string(answer)));
    if (rc == MOSQ_ERR_TLS)
        return QStringLiteral(
                   "TLS connection to the MQTT broker %1 failed (check --cafile and the broker's certificate)")
            .arg(where);
    if (rc == MOSQ_ERR_SUCCESS)
        return QStringLiteral("no answer from the MQTT broker %1 within %2 s").arg(where).arg(timeoutMs / 1000);
    if (answer == -2 || rc == MOSQ_ERR_CONN_LOST)
        return QStringLiteral("the MQTT broker %1 closed the connection before answering%2")
            .arg(where, Settings.CaFile.isEmpty() ? QStringLiteral(" (does it expect TLS? see --cafile)") : QString());
    return QStringLiteral("cannot reach the MQTT broker %1: %2").arg(where, libraryError(rc, savedErrno));
}

void TMqttPublisher::onConnect(mosquitto *, void *self, int rc) { static_cast<TMqttPublisher *>(self)->connected(rc); }

void TMqttPublisher::onDisconnect(mosquitto *, void *self, int rc)
{
    static_cast<TMqttPublisher *>(self)->disconnected(rc);
}

void TMqttPublisher::onPublish(mosquitto *, void *self, int mid)
{
    static_cast<TMqttPublisher *>(self)->published(mid);
}

void TMqttPublisher::connected(int rc)
{
    std::lock_guard lock(Mutex);
    // While Start still waits, it reports a refusal itself, so only later refusals are logged
    // here.
    const bool first = ConnectResult == -1;
    ConnectResult = rc;
    if (rc != 0) {
        if (!first)
            Report(QStringLiteral("MQTT: the broker refused the connection: %1")
                       .arg(QString::fromUtf8(mosquitto_connack_string(rc))));
        Changed.notify_all();
        return;
    }
    Connected = true;
    if (EverConnected) {
        // Drops since the loss, from the snapshot disconnected took.
        const quint64 dropped = Outbox.Dropped() - DroppedAtLoss;
        Report(QStringLiteral("MQTT: connected again; delivering %1 waiting samples%2")
                   .arg(Outbox.Size())
                   .arg(dropped ? QStringLiteral(" (%1 oldest dropped while the broker was away)").arg(dropped)
                                : QString()));
    }
    EverConnected = true;
    // Retained messages are published before any sample, so status and discovery go first.
    for (const auto &[topic, payload] : Retained)
        publishLocked(topic, payload, 1, true, nullptr);
    // A sample that was on its way when the connection went is sent again.
    InFlight = false;
    // The backlog goes with QoS 1 until the outbox empties.
    CatchingUp = !Outbox.Empty();
    sendNextLocked();
    Changed.notify_all();
}

void TMqttPublisher::disconnected(int rc)
{
    std::lock_guard lock(Mutex);
    if (ConnectResult == -1)
        ConnectResult = -2; // closed before the broker answered
    const bool wasConnected = Connected;
    Connected = false;
    InFlight = false;
    // rc 0 is a disconnect this client asked for and is not logged. A loss snapshots the drop
    // counter and re-arms the queue-full line, so each outage reports its drops once.
    if (wasConnected && rc != 0) {
        DroppedAtLoss = Outbox.Dropped();
        DropReported = false;
        Report(QStringLiteral("MQTT: connection to the broker lost (%1); samples wait in a queue of %2")
                   .arg(QString::fromUtf8(mosquitto_strerror(rc)))
                   .arg(Outbox.Capacity()));
    }
    Changed.notify_all();
}

void TMqttPublisher::published(int mid)
{
    std::lock_guard lock(Mutex);
    if (mid == WaitedMid)
        WaitedMid = -1;
    // Only the acknowledgement of the front sample advances the outbox, which keeps samples in
    // order; the next send is chained from here.
    if (InFlight && mid == InFlightMid) {
        InFlight = false;
        Outbox.PopFront();
        ++Delivered;
        if (Outbox.Empty())
            CatchingUp = false;
        sendNextLocked();
    }
    Changed.notify_all();
}

// Callers hold Mutex; mid, when not null, receives the id that the publish callback later reports.
int TMqttPublisher::publishLocked(const QByteArray &topic, const QByteArray &payload, int qos, bool retain, int *mid)
{
    return mosquitto_publish(Client.get(), mid, topic.constData(), int(payload.size()), payload.constData(), qos,
                             retain);
}

void TMqttPublisher::sendNextLocked()
{
    if (!Connected || InFlight || Outbox.Empty())
        return;
    const RMqttMessage &next = Outbox.Front();
    int mid = 0;
    const int qos = CatchingUp ? 1 : Settings.Qos;
    if (publishLocked(next.Topic, next.Payload, qos, false, &mid) == MOSQ_ERR_SUCCESS) {
        InFlight = true;
        InFlightMid = mid;
    }
    // Otherwise the connection is going; the sample goes out after the next one.
}

void TMqttPublisher::SetRetained(const QByteArray &topic, const QByteArray &payload)
{
    std::lock_guard lock(Mutex);
    // An unchanged payload sends nothing; a changed one replaces the stored value in place,
    // keeping the order in which topics are resent.
    bool known = false;
    for (auto &entry : Retained)
        if (entry.first == topic) {
            if (entry.second == payload)
                return;
            entry.second = payload;
            known = true;
        }
    if (!known)
        Retained.emplace_back(topic, payload);
    if (Connected)
        publishLocked(topic, payload, 1, true, nullptr);
}

void TMqttPublisher::Enqueue(RMqttMessage sample)
{
    std::lock_guard lock(Mutex);
    // Push returns true when it dropped the oldest; the line is logged once until the next
    // connection loss re-arms it.
    if (Outbox.Push(std::move(sample)) && !DropReported) {
        DropReported = true;
        Report(QStringLiteral("MQTT: sample queue full (%1); dropping the oldest samples").arg(Outbox.Capacity()));
    }
    sendNextLocked();
}

bool TMqttPublisher::Flush(int timeoutMs)
{
    std::unique_lock lock(Mutex);
    // An already empty outbox returns true at once; false means the timeout passed with samples
    // still waiting.
    return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return Outbox.Empty() && !InFlight; });
}

void TMqttPublisher::Stop(const QByteArray &topic, const QByteArray &payload, int timeoutMs)
{
    if (!Network.joinable())
        return;
    {
        std::unique_lock lock(Mutex);
        // The stored value is updated too, so a reconnection during the wait resends the final
        // value.
        for (auto &entry : Retained)
            if (entry.first == topic)
                entry.second = payload;
        int mid = 0;
        if (Connected && publishLocked(topic, payload, 1, true, &mid) == MOSQ_ERR_SUCCESS) {
            WaitedMid = mid;
            // wait_for releases Mutex so the network thread can deliver the acknowledgement or the
            // disconnection.
            Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return WaitedMid == -1 || !Connected; });
        }
    }
    // Called after Mutex is released, since endNetwork locks it and joins a thread whose callbacks
    // need it.
    endNetwork();
}

RMqttCounts TMqttPublisher::Counts() const
{
    std::lock_guard lock(Mutex);
    return {Delivered, Outbox.Dropped(), Outbox.Size(), Connected};
}
