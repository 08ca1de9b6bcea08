/*
 * Loads Qt's base translation for a language and installs it in the running application.
 */
#include "toolkit/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace krellix {

QTranslator* installQtTranslations(const QString& language)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    // The application object must exist by now: as parent it deletes the translator, so release()
    // gives up the local ownership.
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

} // namespace krellix
