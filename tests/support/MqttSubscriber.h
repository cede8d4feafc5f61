#pragma once
// A subscriber for tests, on libmosquitto with its own network thread: it
// subscribes (again after every reconnection) and keeps every message it
// receives, in order. With a persistent session (a fixed client id and
// cleanSession false) a broker that keeps its sessions holds messages for it
// while it is away.

#include <QByteArray>
#include <QString>

#include <mutex>
#include <vector>

struct mosquitto;

struct RReceived
{
    QByteArray Topic;
    QByteArray Payload;
    bool Retained = false;
};

class MqttSubscriber
{
public:
    MqttSubscriber(const QString &clientId = {}, bool cleanSession = true);
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber &) = delete;
    MqttSubscriber &operator=(const MqttSubscriber &) = delete;

    // Connects and subscribes to `filter` with QoS 1; false when the broker cannot be reached.
    bool Start(quint16 port, const QString &filter);
    bool Subscribed() const;

    std::vector<RReceived> Messages() const;
    // Messages whose topic is `topic`, in order.
    std::vector<RReceived> On(const QByteArray &topic) const;
    // The last payload seen on `topic`, empty when none.
    QByteArray Last(const QByteArray &topic) const;

private:
    static void onConnect(mosquitto *, void *self, int rc);
    static void onSubscribe(mosquitto *, void *self, int mid, int count, const int *granted);
    static void onMessage(mosquitto *, void *self, const struct mosquitto_message *message);

    mosquitto *Client = nullptr;
    QByteArray Filter;
    mutable std::mutex Mutex;
    std::vector<RReceived> Received;
    bool IsSubscribed = false;
};
