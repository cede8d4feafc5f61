#pragma once
// The line of the fuzz build: no port. The fuzz input is what the line
// carries; every exchange of the fuzz link port hands it through the serial
// layer's own receive handling (input discard, echo removal, reply
// completion, see platform/SerialReceive.h) and "receives" what that keeps,
// so each command of TDevOper runs its whole receive path on the fuzz input.
//
// Byte 0 of the input steers the arrival: its low five bits are how many
// characters were already waiting before the request went out (they are
// discarded), its high three bits the size of the pieces the rest arrives in
// (0: all at once). The rest is the line's content.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace FuzzSerial {

// The input of every following exchange; the bytes must outlive them.
void SetLine(const std::uint8_t *data, std::size_t size);
// The line's content, without the steering byte.
QByteArray LineText();
// What the receive handling keeps of the line as the reply to `request`.
QByteArray Receive(const QByteArray &request);

} // namespace FuzzSerial
