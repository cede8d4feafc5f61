/*
 * Reads the lang option from the program arguments into a language kind, and picks the starting
 * language from it and the saved kind.
 */
#include "app/LanguageOption.h"

namespace LanguageOption {

int KindOf(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("zh"))
        return 0;
    if (v == QLatin1String("en"))
        return 1;
    if (v == QLatin1String("tw"))
        return 2;
    return -1;
}

RParsed Parse(const QStringList &arguments)
{
    const QString option = QStringLiteral("--") + QLatin1String(Name);
    const QString withValue = option + QLatin1Char('=');
    RParsed parsed;
    // Every occurrence is read, so a later one overrides an earlier one. A bad value stops the
    // scan with Kind -1 and Error set. A trailing option with no value sets Error and leaves Kind
    // as it was.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == option) {
            if (i + 1 >= arguments.size()) {
                parsed.Error = QStringLiteral("--lang: zh, en or tw");
                return parsed;
            }
            value = arguments[++i];
        } else if (arguments[i].startsWith(withValue)) {
            value = arguments[i].mid(withValue.size());
        } else {
            continue;
        }
        parsed.Kind = KindOf(value);
        if (parsed.Kind < 0) {
            parsed.Error = QStringLiteral("--lang: zh, en or tw (not \"%1\")").arg(value);
            return parsed;
        }
    }
    return parsed;
}

int StartKind(int asked, int saved)
{
    if (asked >= 0 && asked <= 2)
        return asked;
    // A saved English (1) is not used: only 2 is kept, and anything else starts in 0.
    return saved == 2 ? 2 : 0;
}

} // namespace LanguageOption
