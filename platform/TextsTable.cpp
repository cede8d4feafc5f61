/*
 * Parses a line-based UTF-8 text file into one map per section, from number to text, plus a
 * default text for the alarm and error sections. Parse splits the input at LF and feeds each line
 * to parseLine, which carries the current section from line to line and passes number and text
 * pairs to addEntry. Each problem is recorded as a line-numbered issue rather than stopping the
 * parse. Find returns an entry or the section's default, and Numbers lists entry numbers.
 */
#include "platform/TextsTable.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

struct SectionName
{
    QByteArrayView name;
    TTextsTable::Section section;
};

// A header is matched after trimming and lower-casing, so these names must stay lower case;
// "[Alarm]" matches the second one.
constexpr std::array<SectionName, TTextsTable::SectionCount> sectionNames{{
    {"[language]", TTextsTable::Language},
    {"[alarm]", TTextsTable::Alarm},
    {"[error]", TTextsTable::Error},
    {"[unit]", TTextsTable::Unit},
}};

// Language texts are numbered with 16 bits, the others with 8.
quint32 highestNumber(TTextsTable::Section section) { return section == TTextsTable::Language ? 0xFFFF : 0xFF; }

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless, so the check of one text does not depend on any text decoded before it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

// Decimal or 0x-prefixed hexadecimal.
std::optional<quint32> parseNumber(QByteArrayView key)
{
    bool ok = false;
    const QByteArray text = key.toByteArray();
    // Both "0x1F" and "31" give 31; "", "12a" and "-1" fail.
    const quint32 value =
        text.startsWith("0x") || text.startsWith("0X") ? text.mid(2).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TTextsTable TTextsTable::Parse(QByteArrayView utf8)
{
    TTextsTable table;
    std::optional<Section> section;
    int lineNo = 0;
    qsizetype start = 0;
    // A last line without LF is still read, and a trailing LF adds no extra empty line.
    while (start < utf8.size()) {
        qsizetype end = utf8.indexOf('\n', start);
        if (end < 0)
            end = utf8.size();
        table.parseLine(utf8.sliced(start, end - start), ++lineNo, section);
        start = end + 1;
    }
    return table;
}

void TTextsTable::parseLine(QByteArrayView line, int lineNo, std::optional<Section> &section)
{
    if (line.endsWith('\r'))
        line.chop(1);
    // Only a '#' in the first byte marks a comment; an indented '#' line is taken as an entry.
    if (line.trimmed().isEmpty() || line.startsWith('#'))
        return;
    if (line.startsWith('[')) {
        const QByteArray name = line.trimmed().toByteArray().toLower();
        const auto found = std::find_if(sectionNames.begin(), sectionNames.end(),
                                        [&](const SectionName &s) { return s.name == name; });
        if (found == sectionNames.end()) {
            // Reported once here; its entries are skipped without more notes.
            issues << QStringLiteral("line %1: unknown section %2").arg(lineNo).arg(QString::fromUtf8(name));
            // Skipped marks the lines up to the next valid header as silently ignored.
            section = Skipped;
        } else {
            section = found->section;
        }
        return;
    }
    if (!section) {
        issues << QStringLiteral("line %1: entry before the first section").arg(lineNo);
        return;
    }
    if (*section == Skipped)
        return;
    // The number ends at the first TAB; a blank is accepted too, since an
    // editor may have turned the TAB into spaces.
    qsizetype sep = line.indexOf('\t');
    if (sep < 0)
        sep = line.indexOf(' ');
    if (sep < 0) {
        issues << QStringLiteral("line %1: no text after the number").arg(lineNo);
        return;
    }
    // Only the number is trimmed: "12\t  Pump" keeps both leading blanks in its text, while "12
    // Pump on" splits at the first blank into 12 and "Pump on".
    addEntry(*section, line.first(sep).trimmed(), line.sliced(sep + 1).toByteArray(), lineNo);
}

void TTextsTable::addEntry(Section section, QByteArrayView key, QByteArray text, int lineNo)
{
    if (!isValidUtf8(text)) {
        issues << QStringLiteral("line %1: text is not valid UTF-8").arg(lineNo);
        return;
    }
    if (text.trimmed().isEmpty()) {
        issues << QStringLiteral("line %1: empty text").arg(lineNo);
        return;
    }
    // An overlong text is still stored whole; the cut happens when CopyUtf8 fills the caller's
    // buffer.
    const qsizetype limit = section == Unit ? MaxUnitBytes : MaxLanguageBytes;
    if (text.size() > limit)
        issues << QStringLiteral("line %1: text longer than %2 bytes is cut").arg(lineNo).arg(limit);

    // Matched exactly and case-sensitively; a later default replaces an earlier one without a
    // note.
    if (key == QByteArrayView("default")) {
        if (section == Language || section == Unit)
            issues << QStringLiteral("line %1: only alarm and error texts have a default").arg(lineNo);
        else
            defaults[section] = std::move(text);
        return;
    }
    const std::optional<quint32> number = parseNumber(key);
    // For example, alarm key "0x100" is 256, above 0xFF, and is rejected; language key 0xFFFF is
    // accepted.
    if (!number || *number > highestNumber(section)) {
        issues << QStringLiteral("line %1: bad number %2").arg(lineNo).arg(QString::fromUtf8(key));
        return;
    }
    if (entries[section].contains(*number))
        issues << QStringLiteral("line %1: number %2 given twice, the later text is used").arg(lineNo).arg(*number);
    entries[section].insert(*number, std::move(text));
}

std::optional<QByteArray> TTextsTable::Find(Section section, quint32 number) const
{
    const auto found = entries[section].constFind(number);
    if (found != entries[section].constEnd())
        return *found;
    // Otherwise returns whatever defaults holds for the section; addEntry sets that only for the
    // alarm and error sections.
    return defaults[section];
}

QList<quint32> TTextsTable::Numbers(Section section) const
{
    QList<quint32> numbers = entries[section].keys();
    // Sorted here so the list is ascending whatever order keys() yields.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
