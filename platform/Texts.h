#pragma once
// The VCI_* text functions, implemented in platform/Texts.cpp on top of
// TTextsLibrary; the rest of the program looks texts up only through these.
//
// Texts are UTF-8. Each text function writes a NUL-terminated text into the
// caller's buffer, cut on a character boundary when it does not fit, and an
// empty text when there is none for the number. May be called from any thread.

#include "platform/VciStatus.h"

#include <QList>
#include <QtGlobal>

// Later text calls answer in simplified Chinese, English or traditional Chinese.
qint32 VCI_InitTextSimplified();
qint32 VCI_InitTextEnglish();
qint32 VCI_InitTextTraditional();
// Extension of the text layer: the language of later text calls (0, 1, 2).
qint32 VCI_GetLanguageKind();
// Language text by number into a 200-byte buffer (at most 199 bytes of text).
qint32 VCI_GetLanguageText(quint16 number, char *buffer200);
// Alarm text by the alarm number of a stored alarm record, 200-byte buffer;
// numbers without a text of their own get the "unknown alarm" text.
qint32 VCI_GetAlarmText(quint8 alarm, char *buffer200);
// Error text by result code, 200-byte buffer; codes without a text of their
// own get the "unknown error" text.
qint32 VCI_GetErrorText(quint8 code, char *buffer200);
// Unit text by unit code into a 10-byte buffer (at most 9 bytes of text).
qint32 VCI_GetUnitText(quint8 unit, char *buffer10);

// Extension of the text layer: every language text number the data of a
// language kind (0, 1, 2) defines, in ascending order; empty for other kinds.
QList<quint16> VCI_ListLanguageTexts(quint8 kind);
