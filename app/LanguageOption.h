#pragma once
// The window's language option: `--lang zh|en|tw` (or `--lang=…`) on the
// command line picks the language the window starts in, as the command-line
// tool's option of the same name does. Traditional Chinese has no button of
// its own in the window; this option and the settings file are how it is
// chosen.

#include <QString>
#include <QStringList>

namespace LanguageOption {

// The name of the option, without dashes.
inline constexpr char Name[] = "lang";

// Language kind of a value: "zh" 0, "en" 1, "tw" 2 (case and blanks
// ignored); -1 for anything else.
int KindOf(const QString &value);

struct RParsed
{
    int Kind = -1; // -1: the option was not given
    QString Error; // not empty: the option was given wrong
};

// Looks for the option among the program's arguments (the first, the
// program's name, is skipped). Other arguments are left to their own parser.
RParsed Parse(const QStringList &arguments);

// The language the window starts in: the one asked for on the command line;
// otherwise traditional Chinese when the settings file holds it (it is only
// ever written by choosing it), else simplified Chinese.
int StartKind(int asked, int saved);

} // namespace LanguageOption
