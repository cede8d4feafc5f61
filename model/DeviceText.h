#pragma once
// Texts the controller keeps one byte per character (the device code): which
// characters arrive as typed. Anything else would be stored as "?" while the
// write reports success, so the configuration page and velmora-cli refuse it
// with the same message.

#include <QString>
#include <QStringView>

namespace DeviceText {

// The characters of `text` the controller cannot store, each once, in the
// order they appear; empty when every character fits. A stored character is
// printable Latin-1: codes 32 to 126 and 160 to 255.
QString Refused(QStringView text);

// The message that refuses them: text 28720 followed by the characters.
QString RefusedMessage(const QString &refused);

} // namespace DeviceText
