#pragma once
// Qt's own texts (the file dialogs, standard dialog buttons, the context menu
// of text fields) in the program's language, so that no screen mixes two
// languages. Debian ships these catalogues in qt6-translations-l10n.

#include <QString>

namespace QtTranslations {

// The locale name of a language kind: 0 "zh_CN", 1 "en", 2 "zh_TW".
QString LocaleName(int textKind);

// Installs Qt's catalogue of the language kind, replacing the one installed
// before; widgets built afterwards, and widgets that follow language
// changes, show Qt's texts in that language. False when the catalogue was
// not found (English then, Qt's built-in texts).
bool Apply(int textKind);

} // namespace QtTranslations
