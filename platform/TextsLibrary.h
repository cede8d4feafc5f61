#pragma once
// TTextsLibrary: the texts of the three languages and the current language,
// behind the VCI_* text functions (platform/Texts.h).
//
// Instance() holds the texts compiled into the program from
// platform/texts/*.txt. The tables are read once and never change, and the
// current language is an atomic, so two threads may look texts up while a
// third switches the language.

#include "platform/TextsTable.h"

#include <array>
#include <atomic>

class TTextsLibrary
{
public:
    // Language kinds, the same numbering as the settings file uses.
    enum Kind { Simplified = 0, English = 1, Traditional = 2 };
    static constexpr int LanguageCount = 3;

    explicit TTextsLibrary(std::array<TTextsTable, LanguageCount> tables);
    TTextsLibrary(const TTextsLibrary &) = delete;
    TTextsLibrary &operator=(const TTextsLibrary &) = delete;

    // The library of the whole program, read from the compiled-in files on first use.
    static TTextsLibrary &Instance();
    // Reads the three compiled-in data files.
    static std::array<TTextsTable, LanguageCount> LoadBuiltInTables();
    // Resource path of a language's data file.
    static QString ResourcePath(int kind);

    // Takes 0, 1 or 2; any other kind is ignored.
    void SetLanguage(int kind);
    int Language() const { return language.load(std::memory_order_relaxed); }

    // Writes the text of number in the current language into buffer
    // (bufferSize bytes), cut on a character boundary and NUL-terminated; an
    // empty text when there is none. Returns whether a text was found.
    bool Copy(TTextsTable::Section section, quint32 number, char *buffer, qsizetype bufferSize) const;

    const TTextsTable &Table(int kind) const { return tables.at(kind); }

private:
    const std::array<TTextsTable, LanguageCount> tables;
    std::atomic<int> language{Simplified};
};
