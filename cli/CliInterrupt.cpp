/*
 * Each call forwards unchanged to the matching StopRequest function.
 */
#include "cli/CliInterrupt.h"

#include "platform/StopRequest.h"

namespace CliInterrupt {

void Install() { StopRequest::Install(); }

bool Requested() { return StopRequest::Requested(); }

void Request() { StopRequest::Request(); }

} // namespace CliInterrupt
