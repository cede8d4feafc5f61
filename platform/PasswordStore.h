#pragma once
// The password store and the VCI_ReadPwd and VCI_SavePwd functions on top of it.
//
// The password is kept as its bytes alone in the file "password" of the
// user's configuration folder (<generic config>/velmora/), which only the
// owner may read and write. No file, or an empty one, means nothing is stored.
// Only a regular file of a few bytes is read: a link at the path is not
// followed and a FIFO is not waited on; those, and a file that holds more
// than a field or bytes that are not a password this store wrote, read as
// StoreDamaged, so the caller can say so and keep the default. A save
// replaces a link or special file at the path with a new regular file.
//
// VCI_SavePwd takes the text of its 20-byte field up to the first NUL (all 20
// bytes when there is none). Its len argument is checked (0 to 20) but does
// not shorten the text: the field is zero-filled, so the NUL marks the end,
// while a length one short of the field would silently drop the last
// character of a 20-character password.

#include "platform/VciStatus.h"

#include <QString>

namespace PasswordStore {

// Bytes of a stored password at most (the caller's field size).
constexpr qsizetype FieldSize = 20;

// Full path of the password file for the current user.
QString FilePath();

} // namespace PasswordStore

// Copies the stored password (at most 20 bytes) and a NUL into a 21-byte
// buffer. Ok when a password is stored, NoPassword when none is.
qint32 VCI_ReadPwd(char *buffer21);
// Stores the password held in a zero-filled 20-byte buffer. The text ends at
// the first NUL or after 20 bytes; see above for len.
// An empty password is refused (BadArgument) and the stored one kept.
qint32 VCI_SavePwd(const char *buffer20, qint32 len);
