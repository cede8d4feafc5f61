#pragma once
// The serial layer of the fuzz build: no port, every exchange "receives" the
// bytes set here, so each command of TDevOper runs its whole receive path
// on the fuzz input.

#include <cstddef>
#include <cstdint>

namespace FuzzSerial {

// The reply of every following exchange; the bytes must outlive them.
void SetReply(const std::uint8_t *data, std::size_t size);

} // namespace FuzzSerial
