/*
 * Turns link-trace records and statistics into readable text and JSON. Header scans bytes backward
 * for the last well-formed frame start, and AnswerHeader hands it the received bytes with the
 * request's echo cut out, so the header found belongs to the answer. Text output runs every byte
 * through Visible and shows sender and result in the current language, while JSON keeps raw bytes
 * as Latin-1 under fixed keys. Statistics go through countsLine and countsJson, one row or object
 * per command, per pack and for the total.
 */
#include "model/TraceFormat.h"

#include "model/JsonTime.h"
#include "model/TextIds.h"
#include "model/TextOper.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

// Only upper-case hex digits count, so a header written in lower-case letters is not accepted.
bool upperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Meaningful only for characters upperHex accepted.
int hexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// The value of `count` hex digits at `at` (all checked before).
int hexAt(const QByteArray &text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 16 + hexValue(text[at + i]);
    return value;
}

QJsonValue textValue(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

// Mean and worst times are rounded to one decimal, e.g. 12.345 ms gives qRound(123.45) / 10 =
// 12.3; last_failure is null while LastFailureMs is 0.
QJsonObject countsJson(const RTraceCounts &c)
{
    QJsonObject failures;
    for (const auto &[code, count] : c.Failures)
        failures.insert(QString::number(code), qint64(count));
    return {
        {"requests", qint64(c.Requests)},
        {"successes", qint64(c.Successes)},
        {"failures", failures},
        {"mean_ms", qRound(c.MeanMs() * 10) / 10.0},
        {"worst_ms", qRound(c.WorstMs() * 10) / 10.0},
        {"last_failure", c.LastFailureMs ? QJsonValue(JsonTime::TextMs(c.LastFailureMs)) : QJsonValue()},
    };
}

QString countsLine(const QString &name, const RTraceCounts &c)
{
    // Negative field widths left-align and positive ones right-align; StatsLines builds its
    // heading row with the same widths so headings sit over their columns.
    return QStringLiteral("%1 %2 %3 %4 %5 %6  %7")
        .arg(name, -10)
        .arg(c.Requests, 9)
        .arg(c.Successes, 9)
        .arg(c.MeanMs(), 9, 'f', 1)
        .arg(c.WorstMs(), 9, 'f', 1)
        .arg(c.LastFailureMs ? TraceFormat::TimeText(c.LastFailureMs) : QStringLiteral("-"), -23)
        .arg(TraceFormat::FailureText(c));
}

} // namespace

namespace TraceFormat {

QString Visible(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    // Each byte maps on its own; e.g. 0x1B gives "<1b>", which toUpper turns into "<1B>". The
    // reserve is only a lower bound since an escape takes four characters.
    for (char ch : bytes) {
        const auto c = quint8(ch);
        if (c == '\r')
            out += QLatin1String("<CR>");
        else if (c == '\n')
            out += QLatin1String("<LF>");
        else if (c >= 0x20 && c < 0x7F && c != '<')
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

RTraceHeader Header(const QByteArray &bytes)
{
    // SOI, VER(2), ADR(2), CID1(2), CID2 or RTN(2), LENGTH(4).
    constexpr qsizetype HeaderChars = 13;
    // Walks the '~' positions from last to first; the step expression ends the loop with -1 after
    // position 0 rather than searching before it.
    for (qsizetype at = bytes.lastIndexOf('~'); at >= 0; at = at > 0 ? bytes.lastIndexOf('~', at - 1) : -1) {
        // Too few characters follow for a full header; an earlier '~' may still have enough.
        if (bytes.size() - at < HeaderChars)
            continue;
        bool hex = true;
        for (qsizetype i = at + 1; i < at + HeaderChars && hex; ++i)
            hex = upperHex(bytes[i]);
        // Offsets from SOI: VER 1-2, ADR 3-4, CID1 5-6, CID2 or RTN 7-8, LENGTH 9-12; CID1 must
        // read "46".
        if (!hex || bytes[at + 5] != '4' || bytes[at + 6] != '6')
            continue;
        RTraceHeader h;
        h.Valid = true;
        h.Address = quint8(hexAt(bytes, at + 3, 2));
        h.Cid2OrRtn = quint8(hexAt(bytes, at + 7, 2));
        // Skips the first LENGTH digit and reads the three after it, e.g. LENGTH "E00C" gives
        // 0x00C = 12.
        h.Length = quint16(hexAt(bytes, at + 10, 3));
        return h;
    }
    return {};
}

RTraceHeader AnswerHeader(const RTraceEntry &entry)
{
    QByteArray received = entry.Received;
    if (!entry.Request.isEmpty()) {
        // Only the first occurrence of the request is cut out, and from a copy, so the record
        // itself stays unchanged.
        const qsizetype echo = received.indexOf(entry.Request);
        if (echo >= 0)
            received.remove(echo, entry.Request.size());
    }
    return Header(received);
}

QString AnswerHeaderText(const RTraceEntry &entry)
{
    const RTraceHeader h = AnswerHeader(entry);
    if (!h.Valid)
        return {};
    // toUpper makes the hex letters upper-case, e.g. address 0x1a prints as "1A".
    return QStringLiteral("ADR %1 RTN %2 LEN %3")
        .arg(h.Address, 2, 16, QLatin1Char('0'))
        .arg(h.Cid2OrRtn, 2, 16, QLatin1Char('0'))
        .arg(h.Length)
        .toUpper();
}

QString SourceText(quint8 source)
{
    switch (source) {
    // A fresh TTextOper reads whatever language the text layer holds at the moment of the call.
    case TraceSource::Polling: return TTextOper().GetText(TextId::TraceSourcePolling);
    case TraceSource::Page: return TTextOper().GetText(TextId::TraceSourcePage);
    case TraceSource::Tool: return TTextOper().GetText(TextId::TraceSourceTool);
    default: return QStringLiteral("-");
    }
}

QString SourceKey(quint8 source)
{
    switch (source) {
    case TraceSource::Polling: return QStringLiteral("polling");
    case TraceSource::Page: return QStringLiteral("page");
    case TraceSource::Tool: return QStringLiteral("tool");
    default: return QStringLiteral("unknown");
    }
}

QString ResultText(const RTraceEntry &entry)
{
    // A lost port shows the code followed by the port-lost text instead of the code's error text.
    if (entry.PortLost)
        return QStringLiteral("%1--%2").arg(entry.Code).arg(TTextOper().GetText(TextId::TracePortLost));
    return TTextOper().GetErrorText(entry.Code);
}

// Two hex digits, upper-cased, then H: 0x0a gives "0AH".
QString CommandText(quint8 cid2) { return QStringLiteral("%1H").arg(cid2, 2, 16, QLatin1Char('0')).toUpper(); }

QString TimeText(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString ReceivedText(const RTraceEntry &e)
{
    QString text = Visible(e.Received);
    // ReceivedCount counts everything that arrived; e.g. 64 kept of 100 arrived appends
    // "...(+36)".
    if (e.ReceivedCount > e.Received.size())
        text += QStringLiteral("...(+%1)").arg(e.ReceivedCount - e.Received.size());
    return text;
}

QString DiscardedText(const RTraceEntry &e)
{
    QString text = Visible(e.Discarded);
    if (e.DiscardedCount > e.Discarded.size())
        text += QStringLiteral("...(+%1)").arg(e.DiscardedCount - e.Discarded.size());
    return text;
}

QString TextLine(const RTraceEntry &e)
{
    // The address prints here as two lower-case hex digits, and the round trip with one decimal.
    QString line = QStringLiteral("%1  %2  ADR %3  %4  %5 ms  %6  > %7  < %8")
                       .arg(TimeText(e.TimeMs), SourceText(e.Source))
                       .arg(e.Address, 2, 16, QLatin1Char('0'))
                       .arg(CommandText(e.Cid2))
                       .arg(e.RoundTripMs(), 0, 'f', 1)
                       .arg(ResultText(e), Visible(e.Request), ReceivedText(e));
    if (!e.Discarded.isEmpty())
        line += QStringLiteral("  [%1: %2]").arg(TTextOper().GetText(TextId::TraceDiscarded), DiscardedText(e));
    return line;
}

QJsonObject Json(const RTraceEntry &e)
{
    // The address stays a number while cid2 is an upper-case hex string; round_trip_ms is rounded
    // to one decimal like the statistics.
    QJsonObject o{
        {"seq", qint64(e.Sequence)},
        {"time", JsonTime::TextMs(e.TimeMs)},
        {"source", SourceKey(e.Source)},
        {"address", e.Address},
        {"cid2", QStringLiteral("%1").arg(e.Cid2, 2, 16, QLatin1Char('0')).toUpper()},
        {"request", textValue(e.Request)},
        {"received", textValue(e.Received)},
        {"code", e.Code},
        {"result", ResultText(e)},
        {"round_trip_ms", qRound(e.RoundTripMs() * 10) / 10.0},
    };
    // Optional keys are left out entirely when they do not apply, whereas header is always present
    // and null when no header parses.
    if (!e.Discarded.isEmpty())
        o.insert("discarded", textValue(e.Discarded));
    // Only the first KeptChars characters are kept of a longer arrival.
    if (e.ReceivedCount > e.Received.size())
        o.insert("received_count", qint64(e.ReceivedCount));
    if (e.DiscardedCount > e.Discarded.size())
        o.insert("discarded_count", qint64(e.DiscardedCount));
    if (e.PortLost)
        o.insert("port_lost", true);
    const RTraceHeader h = AnswerHeader(e);
    if (h.Valid)
        o.insert("header", QJsonObject{{"adr", h.Address}, {"rtn", h.Cid2OrRtn}, {"length", h.Length}});
    else
        o.insert("header", QJsonValue());
    return o;
}

QString FailureText(const RTraceCounts &counts)
{
    QStringList parts;
    // Follows the iteration order of Failures; no failures give an empty string.
    for (const auto &[code, count] : counts.Failures)
        parts << QStringLiteral("%1:%2").arg(code).arg(count);
    return parts.join(QLatin1Char(' '));
}

QStringList StatsLines(const RTraceStats &stats)
{
    const TTextOper t;
    QStringList lines;
    lines << QStringLiteral("%1 %2 %3 %4 %5 %6  %7")
                 .arg(t.GetText(TextId::StatsItem), -10)
                 .arg(t.GetText(TextId::StatsRequests), 9)
                 .arg(t.GetText(TextId::StatsSuccesses), 9)
                 .arg(t.GetText(TextId::StatsMean), 9)
                 .arg(t.GetText(TextId::StatsWorst), 9)
                 .arg(t.GetText(TextId::StatsLastFailure), -23)
                 .arg(t.GetText(TextId::StatsFailures));
    // Rows come per command, then per pack labelled through the TracePackN text, then the total.
    for (const auto &[cid2, counts] : stats.ByCommand)
        lines << countsLine(CommandText(cid2), counts);
    for (const auto &[address, counts] : stats.ByPack)
        lines << countsLine(t.GetText(TextId::TracePackN).arg(address), counts);
    lines << countsLine(t.GetText(TextId::StatsTotal), stats.Total);
    return lines;
}

QJsonObject StatsJson(const RTraceStats &stats)
{
    QJsonArray commands;
    // Each per-command object is countsJson plus its cid2 as upper-case hex; each per-pack object
    // adds the numeric address instead.
    for (const auto &[cid2, counts] : stats.ByCommand) {
        QJsonObject o = countsJson(counts);
        o.insert("cid2", QStringLiteral("%1").arg(cid2, 2, 16, QLatin1Char('0')).toUpper());
        commands.append(o);
    }
    QJsonArray packs;
    for (const auto &[address, counts] : stats.ByPack) {
        QJsonObject o = countsJson(counts);
        o.insert("address", address);
        packs.append(o);
    }
    return {
        {"since", JsonTime::TextMs(stats.SinceMs)},
        {"commands", commands},
        {"packs", packs},
        {"total", countsJson(stats.Total)},
    };
}

} // namespace TraceFormat
