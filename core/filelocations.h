#pragma once

#include <QString>
#include <QStringList>

namespace krellix {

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

// `programDir` is the folder of the program's executable, `uiLanguages` the desktop's
// languages in order of preference (as QLocale::uiLanguages gives them).
FileLocations fileLocations(const QString& programDir, const QStringList& uiLanguages);

// The file that remembers the window's state (its size, the details' sort, the events' lead),
// in the user's config folder however the program is used.
QString windowSettingsFile();

} // namespace krellix
