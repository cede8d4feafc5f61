/*
 * Answers text lookups by number through the VCI_* text layer, copying each result out of a
 * zero-filled fixed buffer and trimming blanks and control characters from both ends; SetLanguage
 * only tells that layer which table later lookups use.
 */
#include "model/TextOper.h"

#include "platform/Texts.h"

#include <array>

namespace {

// Buffer sizes in bytes, terminating zero included, so a looked-up text keeps at most 199 bytes
// and a unit text at most 9.
constexpr int TextBufferSize = 200;
constexpr int UnitBufferSize = 10;

bool isBlankOrControl(QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; }

// Calls one of the VCI_* text functions with a zero-filled buffer of Size
// bytes and returns the trimmed UTF-8 text it left there.
template <int Size, typename Number>
QString lookUp(qint32 (*function)(Number, char *), Number number)
{
    std::array<char, Size> buffer{};
    function(number, buffer.data());
    buffer.back() = '\0'; // the text ends inside the buffer whatever the call did
    return TTextOper::TrimText(QString::fromUtf8(buffer.data()));
}

} // namespace

void TTextOper::SetLanguage(int kind) const
{
    switch (kind) {
    case 0: VCI_InitTextSimplified(); break;
    case 1: VCI_InitTextEnglish(); break;
    case 2: VCI_InitTextTraditional(); break;
    default: break;
    }
}

int TTextOper::Language() const { return VCI_GetLanguageKind(); }

QString TTextOper::GetText(quint16 number) const { return lookUp<TextBufferSize>(VCI_GetLanguageText, number); }

QString TTextOper::GetTextOr(quint16 number, const QString &sourceText) const
{
    Q_UNUSED(sourceText);
    return GetText(number);
}

QString TTextOper::GetAlarmText(quint8 alarm) const { return lookUp<TextBufferSize>(VCI_GetAlarmText, alarm); }

QString TTextOper::GetErrorText(quint8 code) const
{
    return QString::number(code) + QStringLiteral("--") + lookUp<TextBufferSize>(VCI_GetErrorText, code);
}

QString TTextOper::GetCountText(quint16 one, quint16 many, qint64 count) const
{
    // Only a count of exactly 1 picks `one`; 0, 2 and negative counts all pick `many`, so a count
    // of 0 reads as plural.
    return GetText(count == 1 ? one : many).arg(count);
}

QString TTextOper::GetUnitText(quint8 unit) const { return lookUp<UnitBufferSize>(VCI_GetUnitText, unit); }

QString TTextOper::TrimText(const QString &text)
{
    // Example: " \tAB \n" ends with first at 2 and end at 4, so the slice is "AB"; an all-blank
    // text meets in the middle and gives an empty string.
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && isBlankOrControl(text[first]))
        ++first;
    while (end > first && isBlankOrControl(text[end - 1]))
        --end;
    return text.sliced(first, end - first);
}
