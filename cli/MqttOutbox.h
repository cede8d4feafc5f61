#pragma once
// The samples waiting for the broker, oldest first. It holds at most Limit
// samples: a new one pushed onto a full outbox drops the oldest, and the
// drops are counted so the loss can be reported. Not locked; its owner
// (TMqttPublisher) guards it.

#include <QByteArray>

#include <cstddef>
#include <deque>

struct RMqttMessage
{
    QByteArray Topic;
    QByteArray Payload;
};

class TMqttOutbox
{
public:
    explicit TMqttOutbox(std::size_t limit) : Limit(limit < 1 ? 1 : limit) { }

    // Appends at the end; returns true when the oldest sample made room for it.
    bool Push(RMqttMessage message);
    const RMqttMessage &Front() const { return Queue.front(); }
    void PopFront();

    bool Empty() const { return Queue.empty(); }
    std::size_t Size() const { return Queue.size(); }
    std::size_t Capacity() const { return Limit; }
    // Samples dropped since the start.
    quint64 Dropped() const { return DroppedCount; }
    // Bytes of topic and payload text held now (not counting the containers).
    std::size_t TextBytes() const { return Bytes; }

private:
    std::size_t Limit;
    std::deque<RMqttMessage> Queue;
    quint64 DroppedCount = 0;
    std::size_t Bytes = 0;
};
