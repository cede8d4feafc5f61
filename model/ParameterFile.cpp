/*
 * Writes a parameter set as a CSV file of its defined slots, and reads such a file back into a set
 * line by line. Writing puts a translated header first, then one record per defined slot, with the
 * name in the chosen language. Reading skips the header and blank lines and stores each in-range
 * value through TParameterInfo. It stops at the first malformed or out-of-range line with a
 * message naming the line number. Lines naming a number outside the slots are skipped without a
 * message.
 */
#include "model/ParameterFile.h"

#include "model/CsvFile.h"
#include "core/ParameterInfo.h"
#include "model/TextIds.h"
#include "model/TextOper.h"
#include "model/ValueRange.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int NumberWidth = 3;
constexpr int ValueDecimals = 3;

// The file holds one record per line, so a text field never carries a line
// break into it.
QString oneLine(QString text)
{
    // CR LF is replaced first so that it becomes one space rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QStringList headerFields(const TTextOper &texts)
{
    QStringList fields;
    for (quint16 id : {TextId::ParamColumnNumber, TextId::ParamColumnValue, TextId::ParamColumnUnit,
                       TextId::ParamColumnMinimum, TextId::ParamColumnMaximum, TextId::ParamColumnName})
        fields << oneLine(texts.GetText(id));
    return fields;
}

QStringList slotFields(const RParameterKind &kind, int language, const TTextOper &texts)
{
    return {QStringLiteral("%1").arg(kind.Number, NumberWidth, 10, QChar(u'0')),
            kind.Value.Format(ValueDecimals),
            oneLine(texts.GetUnitText(kind.UnitCode)),
            kind.Minimum.Format(ValueDecimals),
            kind.Maximum.Format(ValueDecimals),
            oneLine(kind.Names[size_t(language)])};
}

// ---- reading ----------------------------------------------------------------

enum class LineResult { Stored, Skipped, Malformed, OutOfRange };

bool isWholeNumber(QStringView text)
{
    // One leading sign is allowed, so "-3" passes here and is skipped later as outside the slots;
    // "+" alone or "1.5" fails.
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-'))
        text = text.mid(1);
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString lineError(int lineNo, const QString &what) { return QStringLiteral("Line %1: %2").arg(lineNo).arg(what); }

// Stores the value of one data line. Sets `error` for a malformed line.
LineResult readLine(const QString &line, int lineNo, RParameter &set, QString &error, quint8 &stored)
{
    const QStringList fields = line.split(u',');
    if (fields.size() < 2) {
        error = lineError(lineNo, QStringLiteral("fewer than two fields"));
        return LineResult::Malformed;
    }
    const QString numberText = fields[0].trimmed();
    if (!isWholeNumber(numberText)) {
        error = lineError(lineNo, QStringLiteral("'%1' is not a valid parameter number").arg(numberText));
        return LineResult::Malformed;
    }
    // The value is parsed before the slot check, so a bad value is reported even on a line whose
    // number is outside the slots.
    const std::optional<Decimal4> value = Decimal4::Parse(fields[1]);
    if (!value) {
        error = lineError(lineNo, QStringLiteral("'%1' is not a valid value").arg(fields[1].trimmed()));
        return LineResult::Malformed;
    }
    // A number too long for 64 bits is outside the slots all the same.
    bool ok = false;
    const qlonglong number = numberText.toLongLong(&ok, 10);
    // A negative number such as "-3" is skipped here too, not reported.
    if (!ok || number < 0 || number >= ParameterSlots)
        return LineResult::Skipped;
    const RParameterKind &kind = set.Items[size_t(number)];
    if (const auto range = ValueRange::Allowed(kind, false); range && !range->Contains(*value)) {
        // The language index is taken modulo LanguageCount for the message.
        error = lineError(lineNo,
                          fields[1].trimmed() + QStringLiteral(": ")
                              + ValueRange::FaultMessage(kind, *range, TTextOper().Language() % LanguageCount));
        return LineResult::OutOfRange;
    }
    // Values that earlier lines stored stay in `set` even if a later line fails.
    TParameterInfo::SetValue(quint8(number), set, *value);
    stored = quint8(number);
    return LineResult::Stored;
}

// The lines of one chunk read up to LF: CR LF and a lone CR end lines too.
QStringList splitChunk(QByteArray chunk)
{
    // The chunk "12,3.5\r\n" gives the one line "12,3.5"; "a\rb\n" gives two lines, each counted
    // separately.
    if (chunk.endsWith('\n'))
        chunk.chop(1);
    if (chunk.endsWith('\r'))
        chunk.chop(1);
    return QString::fromUtf8(chunk).split(u'\r');
}

} // namespace

QString WriteParameterFile(const RParameter &set, const QString &fileName, int language)
{
    // An out-of-range language index falls back to Simplified instead of indexing Names out of
    // bounds.
    if (language < 0 || language >= LanguageCount)
        language = Language::Simplified;
    const TTextOper texts;
    TCsvWriter writer(fileName, false);
    writer.WriteRecord(headerFields(texts));
    for (const RParameterKind &kind : set.Items) {
        if (kind.Defined)
            writer.WriteRecord(slotFields(kind, language, texts));
    }
    return writer.Finish();
}

QString ReadParameterFile(RParameter &set, const QString &fileName, RParameterLines *lines)
{
    // A FIFO or device named as a parameter file is refused, not waited on.
    QFile file(fileName);
    if (const QString reason = RegularFile::Open(file, QIODevice::ReadOnly); !reason.isEmpty())
        return QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason);
    return ReadParameterData(set, file, QDir::toNativeSeparators(fileName), lines);
}

QString ReadParameterData(RParameter &set, QIODevice &device, const QString &name, RParameterLines *lines)
{
    int lineNo = 0;
    while (!device.atEnd()) {
        QByteArray chunk = device.readLine();
        // A device that gives nothing before its end failed to read.
        if (chunk.isEmpty() && !device.atEnd())
            return QStringLiteral("Cannot read file \"%1\". %2").arg(name, device.errorString());
        // The UTF-8 byte order mark is removed only from the first chunk, before any line is
        // counted.
        if (lineNo == 0 && chunk.startsWith("\xEF\xBB\xBF"))
            chunk.remove(0, 3);
        for (const QString &line : splitChunk(chunk)) {
            // The first line is the header; blank lines carry nothing.
            if (++lineNo == 1 || line.trimmed().isEmpty())
                continue;
            QString error;
            quint8 stored = 0;
            const LineResult result = readLine(line, lineNo, set, error, stored);
            // The flags in `lines` describe only the failing line; Numbers lists the slots stored
            // before it.
            if (result == LineResult::Malformed || result == LineResult::OutOfRange) {
                if (lines) {
                    lines->OutOfRange = result == LineResult::OutOfRange;
                    lines->Malformed = result == LineResult::Malformed;
                }
                return error;
            }
            // Skipped lines add nothing, so Numbers holds each stored slot in file order,
            // duplicates included.
            if (result == LineResult::Stored && lines)
                lines->Numbers.append(stored);
        }
    }
    return {};
}
