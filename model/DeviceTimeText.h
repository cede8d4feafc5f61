#pragma once

#include "core/UPSDef.h"

#include <QString>

// A controller's clock as "yyyy-MM-dd hh:mm:ss", every field as it came.
QString DeviceTimeText(const RDeviceTime &time);
