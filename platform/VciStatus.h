#pragma once
// Status values of the VCI_* text and password functions
// (platform/Texts.h, platform/PasswordStore.h).

#include <QtGlobal>

namespace VciStatus {
constexpr qint32 Ok = 0;
constexpr qint32 NoText = 1;       // no text for the number; the buffer holds ""
constexpr qint32 BadArgument = 2;  // null buffer or a length out of range
constexpr qint32 NoPassword = 3;   // nothing stored (or the stored password is empty)
constexpr qint32 StoreFailed = 4;  // the password file could not be read or written
constexpr qint32 StoreDamaged = 5; // the password file holds no password the program could have saved
} // namespace VciStatus
