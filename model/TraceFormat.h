#pragma once
// How the records of the link trace (link/LinkTrace.h) read: characters made
// visible, the header of a frame, the sender and result in the current
// language, a text line, a JSON line, and the link statistics as text or
// JSON. Readers format a record only when they show or write it.

#include "link/LinkTrace.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The header of a frame as far as it can be read: ADR, CID2 (of a request)
// or RTN (of an answer), and LENGTH's 12-bit value.
struct RTraceHeader
{
    bool Valid = false;
    quint8 Address = 0;
    quint8 Cid2OrRtn = 0;
    quint16 Length = 0;
};

namespace TraceFormat {

// Printable ASCII as it is; CR, LF and every other character as <CR>, <LF>
// or <hh> (two hex digits), so "<" itself shows as <3C>.
QString Visible(const QByteArray &bytes);
// The header of the last frame in `bytes` whose SOI .. LENGTH part is
// well-formed (upper-case hex and CID1 46): after an echo, the answer's.
RTraceHeader Header(const QByteArray &bytes);
// The header of the answer in what was received: the adapter's echo of the
// request is no answer and is passed over.
RTraceHeader AnswerHeader(const RTraceEntry &entry);
// "ADR 01 RTN 00 LEN 62" (the answer's header), empty when none parses.
QString AnswerHeaderText(const RTraceEntry &entry);
// The sender's name in the current language.
QString SourceText(quint8 source);
// The sender's name for machine-read files (JSON): "polling", "page", "tool".
QString SourceKey(quint8 source);
// The result code with its text in the current language ("0--Normal").
QString ResultText(const RTraceEntry &entry);
// "42H": a command by its CID2.
QString CommandText(quint8 cid2);
// yyyy-MM-dd hh:mm:ss.zzz, local time.
QString TimeText(qint64 msSinceEpoch);

// Received (discarded) characters made visible, with "...(+N)" when only
// the first RTraceEntry::KeptChars were kept.
QString ReceivedText(const RTraceEntry &entry);
QString DiscardedText(const RTraceEntry &entry);
// One line for a text file: time, sender, address, command, round trip,
// result, request and what was received (and discarded, when anything was);
// the sender and the result in the current language, like the window.
QString TextLine(const RTraceEntry &entry);
// The record as one JSON object: the texts exactly (one character per byte,
// Latin-1), the header fields where they parse, the result with its text.
QJsonObject Json(const RTraceEntry &entry);

// The statistics as text lines (per command, per pack, total) and as JSON.
QStringList StatsLines(const RTraceStats &stats);
QJsonObject StatsJson(const RTraceStats &stats);
// "175:3 2:1": the failure count of each result code (code:count).
QString FailureText(const RTraceCounts &counts);

} // namespace TraceFormat
