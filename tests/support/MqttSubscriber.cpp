/*
 * Wraps a libmosquitto client whose callbacks receive this object as user data. The connect
 * callback subscribes on each successful connection or reconnection. The subscribe callback marks
 * the subscription, and the message callback appends each message under the mutex. The test thread
 * reads copies of the list.
 */
#include "MqttSubscriber.h"

#include <mosquitto.h>

MqttSubscriber::MqttSubscriber(const QString &clientId, bool cleanSession)
{
    mosquitto_lib_init();
    // An empty id passes null, so the library generates one. This object becomes the callback user
    // data, so it must outlive the client's network thread.
    Client = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.toUtf8().constData(), cleanSession, this);
    mosquitto_connect_callback_set(Client, onConnect);
    mosquitto_subscribe_callback_set(Client, onSubscribe);
    mosquitto_message_callback_set(Client, onMessage);
    // Reconnection attempts wait 1 to 2 seconds, without exponential backoff, so a restarted
    // broker is found again quickly.
    mosquitto_reconnect_delay_set(Client, 1, 2, false);
}

MqttSubscriber::~MqttSubscriber()
{
    // Disconnecting before stopping the loop lets the network thread end; destroy comes last, once
    // no callback can run.
    mosquitto_disconnect(Client);
    mosquitto_loop_stop(Client, false);
    mosquitto_destroy(Client);
}

bool MqttSubscriber::Start(quint16 port, const QString &filter)
{
    // Filter is stored before connecting because onConnect reads it on the network thread; the
    // keepalive is 30 seconds.
    Filter = filter.toUtf8();
    if (mosquitto_connect(Client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    return mosquitto_loop_start(Client) == MOSQ_ERR_SUCCESS;
}

bool MqttSubscriber::Subscribed() const
{
    std::lock_guard lock(Mutex);
    return IsSubscribed;
}

std::vector<RReceived> MqttSubscriber::Messages() const
{
    std::lock_guard lock(Mutex);
    return Received;
}

std::vector<RReceived> MqttSubscriber::On(const QByteArray &topic) const
{
    std::vector<RReceived> out;
    // Filters a snapshot, so messages that arrive meanwhile are not included.
    for (const RReceived &m : Messages())
        if (m.Topic == topic)
            out.push_back(m);
    return out;
}

QByteArray MqttSubscriber::Last(const QByteArray &topic) const
{
    const auto on = On(topic);
    return on.empty() ? QByteArray() : on.back().Payload;
}

void MqttSubscriber::onConnect(mosquitto *client, void *self, int rc)
{
    // rc 0 is an accepted connection. Subscribing here renews the QoS 1 subscription after each
    // reconnection.
    if (rc == 0)
        mosquitto_subscribe(client, nullptr, static_cast<MqttSubscriber *>(self)->Filter.constData(), 1);
}

void MqttSubscriber::onSubscribe(mosquitto *, void *self, int, int, const int *)
{
    auto *s = static_cast<MqttSubscriber *>(self);
    std::lock_guard lock(s->Mutex);
    // Set on the first acknowledgement and never cleared, even after a disconnection.
    s->IsSubscribed = true;
}

void MqttSubscriber::onMessage(mosquitto *, void *self, const struct mosquitto_message *m)
{
    auto *s = static_cast<MqttSubscriber *>(self);
    std::lock_guard lock(s->Mutex);
    s->Received.push_back(
        {QByteArray(m->topic), QByteArray(static_cast<const char *>(m->payload), m->payloadlen), m->retain});
}
