#pragma once

#include <QString>

class QTranslator;

namespace krellix {

// Makes Qt's own texts (the standard buttons, the titles of the dialogs Qt makes) speak
// `language`, e.g. "fr", from the translations installed with Qt. Returns the translator,
// which the application owns, or nullptr when Qt has no translation for that language.
QTranslator* installQtTranslations(const QString& language);

} // namespace krellix
