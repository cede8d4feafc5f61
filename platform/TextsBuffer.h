#pragma once
// Copying UTF-8 texts into the fixed-size, NUL-terminated character buffers
// that the text and password functions fill. A text that does not fit is cut
// before the first character that would not fit whole, so the buffer never
// ends in half a character.

#include <QByteArrayView>

namespace TextsBuffer {

// Length of the longest start of a UTF-8 text that has at most maxBytes bytes
// and does not end in half a character (also when the text itself does).
qsizetype Utf8PrefixLength(QByteArrayView text, qsizetype maxBytes);

// Writes as much of text as fits into buffer (bufferSize bytes, NUL included),
// cut on a character boundary, followed by a NUL. Returns the number of text
// bytes written. Nothing is written when buffer is null or bufferSize < 1.
qsizetype CopyUtf8(QByteArrayView text, char *buffer, qsizetype bufferSize);

} // namespace TextsBuffer
