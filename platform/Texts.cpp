// The VCI_* text functions on top of TTextsLibrary.

#include "platform/Texts.h"
#include "platform/TextsLibrary.h"

namespace {

// The buffer sizes that the parameter names promise; CopyUtf8 keeps one byte for the NUL, so at
// most 199 and 9 text bytes are written.
constexpr qsizetype TextBufferSize = 200;
constexpr qsizetype UnitBufferSize = 10;

qint32 copyText(TTextsTable::Section section, quint32 number, char *buffer, qsizetype size)
{
    // Only a null buffer is rejected; NoText still leaves an empty NUL-terminated text in the
    // buffer.
    if (!buffer)
        return VciStatus::BadArgument;
    return TTextsLibrary::Instance().Copy(section, number, buffer, size) ? VciStatus::Ok : VciStatus::NoText;
}

qint32 setLanguage(int kind)
{
    // Callers here pass only the three Kind constants, so the Ok result is never hiding an ignored
    // kind.
    TTextsLibrary::Instance().SetLanguage(kind);
    return VciStatus::Ok;
}

} // namespace

qint32 VCI_InitTextSimplified() { return setLanguage(TTextsLibrary::Simplified); }

qint32 VCI_InitTextEnglish() { return setLanguage(TTextsLibrary::English); }

qint32 VCI_InitTextTraditional() { return setLanguage(TTextsLibrary::Traditional); }

qint32 VCI_GetLanguageKind() { return TTextsLibrary::Instance().Language(); }

qint32 VCI_GetLanguageText(quint16 number, char *buffer200)
{
    return copyText(TTextsTable::Language, number, buffer200, TextBufferSize);
}

qint32 VCI_GetAlarmText(quint8 alarm, char *buffer200)
{
    return copyText(TTextsTable::Alarm, alarm, buffer200, TextBufferSize);
}

qint32 VCI_GetErrorText(quint8 code, char *buffer200)
{
    return copyText(TTextsTable::Error, code, buffer200, TextBufferSize);
}

qint32 VCI_GetUnitText(quint8 unit, char *buffer10)
{
    return copyText(TTextsTable::Unit, unit, buffer10, UnitBufferSize);
}

QList<quint16> VCI_ListLanguageTexts(quint8 kind)
{
    QList<quint16> numbers;
    // Guards Table, whose std::array::at would throw for kinds 3 and above.
    if (kind >= TTextsLibrary::LanguageCount)
        return numbers;
    // The narrowing cannot lose bits, because the parser rejects language numbers above 0xFFFF.
    for (quint32 n : TTextsLibrary::Instance().Table(kind).Numbers(TTextsTable::Language))
        numbers << quint16(n);
    return numbers;
}
