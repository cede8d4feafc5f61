#pragma once
// TTextsTable: the texts of one language as read from its data file
// (platform/texts/<language>.txt). The file has four sections of
// "number<TAB>text" lines; see the head of any of the files for the format.
// A table is a plain value: parse once, then only look up.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QStringList>

#include <array>
#include <optional>

class TTextsTable
{
public:
    enum Section : int { Language = 0, Alarm, Error, Unit };
    static constexpr int SectionCount = 4;

    // Longest texts the buffers of the text functions take whole; longer
    // texts are cut when copied out and are reported as issues here.
    static constexpr qsizetype MaxLanguageBytes = 199;
    static constexpr qsizetype MaxUnitBytes = 9;

    // Reads a data file. Lines that cannot be used are skipped and described
    // in Issues(); the rest of the file is still read.
    static TTextsTable Parse(QByteArrayView utf8);

    // The UTF-8 text of number in the section; the section's "default" entry
    // when the number has none; nothing when there is no default either.
    std::optional<QByteArray> Find(Section section, quint32 number) const;

    // The numbers that have an entry of their own, in ascending order.
    QList<quint32> Numbers(Section section) const;

    // One line per problem found while parsing ("line 12: ...").
    const QStringList &Issues() const { return issues; }

private:
    // Section state while parsing: lines under an unknown section are skipped.
    static constexpr Section Skipped = Section(SectionCount);
    void parseLine(QByteArrayView line, int lineNo, std::optional<Section> &section);
    void addEntry(Section section, QByteArrayView key, QByteArray text, int lineNo);

    std::array<QHash<quint32, QByteArray>, SectionCount> entries;
    std::array<std::optional<QByteArray>, SectionCount> defaults;
    QStringList issues;
};
