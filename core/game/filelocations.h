#pragma once

#include <QString>
#include <QStringList>

namespace krellix::game {

// Where Krellix keeps the stored game directory and finds its language file. Used portably
// (the program's folder is writable and holds language.lng), both lie beside the program.
// Installed (anything else), path.dat lies in the user's config folder,
// $XDG_CONFIG_HOME/krellix, and the language file is the user's own one there, else the one
// installed with the program for the desktop's language.
struct FileLocations
{
    QString gamePathFile; // path.dat
    QString languageFile; // where the language stage looks; may not exist
};

// The language Krellix shows for the desktop's languages in order of preference
// (desktopLanguages()): the first it has a language file for, "fr" or "en"; "en" when there is
// none. Its installed language file and Qt's own texts follow it.
QString desktopLanguage(const QStringList& languages);

// `programDir` is the folder of the program's executable, `uiLanguages` the desktop's
// languages in order of preference (desktopLanguages()): the first that has a language file
// installed is used, else English.
FileLocations fileLocations(const QString& programDir, const QStringList& uiLanguages);

// The file that remembers the window's state (its size, the details' sort, the events' lead)
// and the answers kept (which of a folder's games plays, how a demo is taken in), in the
// user's config folder however the program is used.
QString windowSettingsFile();

// The record of the games Krellix started, in the user's runtime folder, which lasts as long as
// the session they play in; empty when there is none.
QString startedGamesFile();

// The desktop's languages in order of preference, from `uiLanguages` (QLocale::uiLanguages of
// the system's locale), which follows $LANGUAGE; none when messages are in the C locale
// (LC_ALL, LC_MESSAGES or LANG, the first that is set, is C or POSIX), which means English
// whatever $LANGUAGE says, as it does for every other program.
QStringList desktopLanguages(const QStringList& uiLanguages);

} // namespace krellix::game
