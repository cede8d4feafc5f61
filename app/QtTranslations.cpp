#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

QString QtTranslations::LocaleName(int textKind)
{
    switch (textKind) {
    case 1: return QStringLiteral("en");
    case 2: return QStringLiteral("zh_TW");
    default: return QStringLiteral("zh_CN");
    }
}

bool QtTranslations::Apply(int textKind)
{
    // One translator for the whole run, owned by the application; it is
    // reloaded on each switch (removing and installing it again tells every
    // widget that the language changed).
    static QPointer<QTranslator> translator;
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (!translator)
        translator = new QTranslator(app);
    else
        QCoreApplication::removeTranslator(translator);
    // "qt_<locale>" pulls in the catalogues of every Qt module present.
    const bool loaded = translator->load(QLocale(LocaleName(textKind)), QStringLiteral("qt"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    return loaded;
}
