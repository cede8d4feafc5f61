/*
 * Reads one text table per language from compiled-in resources, once, into a process-wide library.
 * Lookups go to the table of the language held in an atomic index. Copy takes the current table's
 * text, or its absence, and hands it to the UTF-8 buffer copy.
 */
#include "platform/TextsLibrary.h"

#include "platform/TextsBuffer.h"

#include <QFile>

namespace {

// The index must follow the Kind numbering: the file at index 0 is loaded as Simplified.
constexpr std::array<const char *, TTextsLibrary::LanguageCount> fileNames{
    "zh_CN.txt", // Simplified
    "en.txt",    // English
    "zh_TW.txt", // Traditional
};

TTextsTable loadTable(const QString &path)
{
    QFile file(path);
    // An unreadable file leaves that language with an empty table, so every lookup in it yields an
    // empty text.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Text data %s cannot be read: %s", qPrintable(path), qPrintable(file.errorString()));
        return {};
    }
    const TTextsTable table = TTextsTable::Parse(file.readAll());
    // Issues are only logged; every entry that parsed is kept.
    for (const QString &issue : table.Issues())
        qWarning("Text data %s, %s", qPrintable(path), qPrintable(issue));
    return table;
}

} // namespace

TTextsLibrary::TTextsLibrary(std::array<TTextsTable, LanguageCount> tables) : tables(std::move(tables)) { }

TTextsLibrary &TTextsLibrary::Instance()
{
    // Built on first use; the initialisation of a function-local static is
    // thread-safe, so the first lookups may come from either thread.
    static TTextsLibrary library(LoadBuiltInTables());
    return library;
}

std::array<TTextsTable, TTextsLibrary::LanguageCount> TTextsLibrary::LoadBuiltInTables()
{
    std::array<TTextsTable, LanguageCount> loaded;
    for (int kind = 0; kind < LanguageCount; ++kind)
        loaded[kind] = loadTable(ResourcePath(kind));
    return loaded;
}

QString TTextsLibrary::ResourcePath(int kind) { return QStringLiteral(":/texts/") + QLatin1String(fileNames.at(kind)); }

void TTextsLibrary::SetLanguage(int kind)
{
    if (kind >= 0 && kind < LanguageCount)
        language.store(kind, std::memory_order_relaxed);
}

bool TTextsLibrary::Copy(TTextsTable::Section section, quint32 number, char *buffer, qsizetype bufferSize) const
{
    const std::optional<QByteArray> text = tables[Language()].Find(section, number);
    // A missing text is written as an empty NUL-terminated buffer.
    TextsBuffer::CopyUtf8(text ? QByteArrayView(*text) : QByteArrayView(), buffer, bufferSize);
    return text.has_value();
}
