/*
 * Chooses between a portable and an installed layout by testing the program's folder, then puts
 * the paths together as text. Only the language file is looked for on disk. The path.dat result
 * may name a file or folder that does not exist yet, and nothing is created here.
 */
#include "core/filelocations.h"

#include "core/systemtext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace krellix {

namespace {

const QString LanguageFileName = QStringLiteral("language.lng");
const QString GamePathFileName = QStringLiteral("path.dat");

bool isPortable(const QString& programDir)
{
    // Both conditions must hold: root can write to an installed program's folder too, but without
    // language.lng there it still counts as installed.
    return ::access(encodeSystemText(programDir).constData(), W_OK) == 0 &&
           QFileInfo(programDir + u'/' + LanguageFileName).isFile();
}

// The language files installed with the program lie in <prefix>/share/krellix, the program
// in <prefix>/bin.
QString installedLanguageFile(const QString& programDir, const QString& name)
{
    // cleanPath folds the ".." as text, without following links: /usr/bin and english.lng give
    // /usr/share/krellix/english.lng.
    return QDir::cleanPath(programDir + QStringLiteral("/../share/krellix/") + name);
}

} // namespace

FileLocations fileLocations(const QString& programDir, const QStringList& uiLanguages)
{
    if (isPortable(programDir))
        return {programDir + u'/' + GamePathFileName, programDir + u'/' + LanguageFileName};

    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/krellix");
    const QString english = installedLanguageFile(programDir, QStringLiteral("english.lng"));
    // Only the first language decides: "fr-FR" takes french.lng, "de" before "fr" takes
    // english.lng, and so does an empty list, whose value(0) is an empty text.
    const QString desktops = uiLanguages.value(0).startsWith(QStringLiteral("fr"))
                                 ? installedLanguageFile(programDir, QStringLiteral("french.lng"))
                                 : english;
    // The user's own file first; with none there at all, the language stage says so.
    const QString candidates[] = {configFolder + u'/' + LanguageFileName, desktops, english};
    const auto found = std::find_if(std::begin(candidates), std::end(candidates),
                                    [](const QString& path) { return QFileInfo(path).isFile(); });
    const QString language = found != std::end(candidates) ? *found : candidates[0];
    return {configFolder + u'/' + GamePathFileName, language};
}

QString windowSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/krellix/window.ini");
}

} // namespace krellix
