/*
 * Finds which characters of a text stored() rejects, meaning those outside 0x20–0x7E and
 * 0xA0–0xFF, and builds the message that lists them after a prefix looked up by text id.
 */
#include "model/DeviceText.h"

#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QList>

namespace DeviceText {

namespace {

bool stored(char32_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF); }

} // namespace

QString Refused(QStringView text)
{
    QString refused;
    for (char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        // Each refused character is listed once, in order of first appearance.
        if (!stored(c) && !refused.contains(character))
            refused += character;
    }
    return refused;
}

QString RefusedMessage(const QString &refused)
{
    return TTextOper().GetTextOr(TextId::DeviceCodeCharacters, QStringLiteral("设备编码含有控制器无法保存的字符："))
        + u' ' + refused;
}

} // namespace DeviceText
