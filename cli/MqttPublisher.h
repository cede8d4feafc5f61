#pragma once
// The connection to the MQTT broker (libmosquitto, with its own network
// thread) and the delivery of samples in order.
//
// Samples go through a bounded outbox one at a time: the next one is sent
// when the broker has acknowledged the previous one (QoS 1) or it has been
// written out (QoS 0). While the broker is away samples wait in the outbox
// and the poll loop that pushes them never blocks; after a reconnection the
// waiting ones go out first, in order and with QoS 1. A sample whose
// acknowledgement was lost with the connection is sent again (QoS 1 is "at
// least once"); no sample goes out before the one ahead of it was taken.
//
// Retained messages (status, Home Assistant discovery) are kept by topic and
// sent again after every connection, before the waiting samples.
//
// The poll thread calls every member; a network thread of our own runs
// libmosquitto's loop and its callbacks, and restarts that loop when a fatal
// error ends it (a failed TLS handshake or a lookup failure while
// reconnecting would otherwise stop publishing for good). One mutex guards
// the state they share.

#include "cli/MqttOutbox.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

struct mosquitto;

struct RMqttSettings
{
    QString Host;
    int Port = 1883;
    QString ClientId;
    QString Username; // empty: none
    QString Password;
    QString CaFile; // non-empty: TLS, trusting this CA
    QByteArray WillTopic;
    QByteArray WillPayload;
    int Qos = 1;
    std::size_t QueueLimit = 5000;
    int KeepAliveSeconds = 30;
    int ReconnectMinSeconds = 1; // back-off doubles up to the maximum
    int ReconnectMaxSeconds = 30;
};

struct RMqttCounts
{
    quint64 Delivered = 0; // samples the broker took
    quint64 Dropped = 0;   // samples the full outbox dropped
    std::size_t Waiting = 0;
    bool Connected = false;
    bool Stopping = false;
};

class TMqttPublisher
{
public:
    using Log = std::function<void(const QString &)>;

    TMqttPublisher(RMqttSettings settings, Log log);
    ~TMqttPublisher();
    TMqttPublisher(const TMqttPublisher &) = delete;
    TMqttPublisher &operator=(const TMqttPublisher &) = delete;

    // Connects and waits up to timeoutMs for the broker's answer. An empty
    // text when connected; else why not (unreachable, refused credentials,
    // TLS failure), and the publisher stays unusable.
    QString Start(int timeoutMs);

    // Keeps a retained message for its topic and sends it now when connected.
    void SetRetained(const QByteArray &topic, const QByteArray &payload);
    // Queues a sample; never waits for the broker.
    void Enqueue(RMqttMessage sample);
    // Waits up to timeoutMs until every queued sample is delivered.
    bool Flush(int timeoutMs);
    // Sets the retained topic to its last value (the status "offline"),
    // waits up to timeoutMs for it, then disconnects and ends the network thread.
    void Stop(const QByteArray &topic, const QByteArray &payload, int timeoutMs);

    RMqttCounts Counts() const;

private:
    static void onConnect(mosquitto *, void *self, int rc);
    static void onDisconnect(mosquitto *, void *self, int rc);
    static void onPublish(mosquitto *, void *self, int mid);

    QString configure();
    // The network thread: libmosquitto's loop, started again after a fatal error.
    void runNetwork();
    void endNetwork();
    void connected(int rc);
    void disconnected(int rc);
    void published(int mid);
    // Sends the front sample when connected and none is on its way. Holds Mutex.
    void sendNextLocked();
    int publishLocked(const QByteArray &topic, const QByteArray &payload, int qos, bool retain, int *mid);

    RMqttSettings Settings;
    Log Report;
    std::unique_ptr<mosquitto, void (*)(mosquitto *)> Client;
    std::thread Network;

    mutable std::mutex Mutex;
    std::condition_variable Changed;
    TMqttOutbox Outbox;
    std::vector<std::pair<QByteArray, QByteArray>> Retained;
    bool Connected = false;
    bool Stopping = false;
    int ConnectResult = -1; // the broker's answer to the last connection attempt; -1 none yet
    bool EverConnected = false;
    bool InFlight = false; // the front sample is on its way
    int InFlightMid = 0;
    bool CatchingUp = false; // samples waited through an outage: send them with QoS 1
    int WaitedMid = -1;      // a retained message Stop() waits for
    quint64 Delivered = 0;
    quint64 DroppedAtLoss = 0;
    bool DropReported = false;
};
