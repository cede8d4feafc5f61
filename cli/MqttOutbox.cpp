/*
 * Keeps the byte total in step with the queue: every push adds the message's topic and payload
 * sizes, and every removal subtracts them.
 */
#include "cli/MqttOutbox.h"

#include <utility>

namespace {

std::size_t textBytes(const RMqttMessage &m) { return std::size_t(m.Topic.size() + m.Payload.size()); }

} // namespace

bool TMqttOutbox::Push(RMqttMessage message)
{
    bool dropped = false;
    // A full queue first drops its oldest sample, so Size never exceeds Limit.
    if (Queue.size() >= Limit) {
        Bytes -= textBytes(Queue.front());
        Queue.pop_front();
        ++DroppedCount;
        dropped = true;
    }
    Bytes += textBytes(message);
    Queue.push_back(std::move(message));
    return dropped;
}

void TMqttOutbox::PopFront()
{
    Bytes -= textBytes(Queue.front());
    Queue.pop_front();
}
