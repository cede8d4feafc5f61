#pragma once
// TTextOper: the lookup of every caption, message, alarm, error and unit text
// shown at run time. It keeps no state: the current language lives in the
// text layer (VCI_* functions of platform/Texts.h), so a language switch
// changes the answers of every later lookup in every thread.
// Text numbers are in model/TextIds.h.

#include <QString>
#include <QtGlobal>

class TTextOper
{
public:
    // 0 simplified Chinese, 1 English, 2 traditional Chinese; any other kind
    // changes nothing.
    void SetLanguage(int kind) const;
    // The language later lookups answer in (0, 1, 2).
    int Language() const;

    // The language text of number, without leading and trailing blanks and
    // control characters; empty when there is none.
    QString GetText(quint16 number) const;
    // The same as GetText. sourceText is the simplified-Chinese wording the
    // caller keeps beside the number for the reader of its code; it does not
    // take part in the lookup.
    QString GetTextOr(quint16 number, const QString &sourceText) const;
    // The alarm text of an alarm number (model/TextIds.h, AlarmNo), trimmed.
    QString GetAlarmText(quint8 alarm) const;
    // The result code in decimal, "--", then its trimmed error text:
    // "175--No response".
    QString GetErrorText(quint8 code) const;
    // A count in a text: `one` (a text with "%1") when count is 1, else
    // `many`, with the count put in. The languages without plural forms give
    // both numbers the same text.
    QString GetCountText(quint16 one, quint16 many, qint64 count) const;
    // The unit text of a unit code, trimmed; empty for code 0.
    QString GetUnitText(quint8 unit) const;

    // Removes leading and trailing blanks and control characters (code points
    // up to U+0020, and U+007F); blanks inside the text stay.
    static QString TrimText(const QString &text);
};
