/*
 * Works out where the program's settings, game path and language file lie, and which language it
 * shows. desktopLanguages first reduces the system's list according to the locale variables; its
 * result is meant for desktopLanguage and fileLocations, which match it against the same table of
 * installed languages, so the two agree on the language as long as the files are there.
 */
#include "core/game/filelocations.h"

#include "core/platform/systemtext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace krellix::game {

namespace {

const QString LanguageFileName = QStringLiteral("language.lng");
const QString GamePathFileName = QStringLiteral("path.dat");

bool isPortable(const QString& programDir)
{
    // Both conditions must hold: a writable folder without the language file counts as installed,
    // and so does a read-only one that has it.
    return ::access(platform::encodeSystemText(programDir).constData(), W_OK) == 0 &&
           QFileInfo(programDir + u'/' + LanguageFileName).isFile();
}

// The language files installed with the program lie in <prefix>/share/krellix, the program
// in <prefix>/bin.
QString installedLanguageFile(const QString& programDir, const QString& name)
{
    // cleanPath resolves the ".." in the text alone: /usr/bin becomes /usr/share/krellix.
    return QDir::cleanPath(programDir + QStringLiteral("/../share/krellix/") + name);
}

// The languages a file is installed for, by their code.
const std::pair<QString, QString> InstalledLanguages[] = {
    {QStringLiteral("fr"), QStringLiteral("french.lng")},
    {QStringLiteral("en"), QStringLiteral("english.lng")},
};

bool isLanguage(const QString& language, const QString& code)
{
    // The separator keeps longer codes apart: "en-US" and "en_GB" match "en", but "eng" does not.
    return language == code || language.startsWith(code + u'-') || language.startsWith(code + u'_');
}

// The installed file for one of the desktop's languages; empty when there is none for it.
QString installedLanguageFileFor(const QString& programDir, const QString& language)
{
    for (const auto& [code, name] : InstalledLanguages) {
        if (isLanguage(language, code))
            return installedLanguageFile(programDir, name);
    }
    return {};
}

bool isCLocale(const QByteArray& name)
{
    return name == "C" || name == "POSIX" || name.startsWith("C.");
}

} // namespace

QStringList desktopLanguages(const QStringList& uiLanguages)
{
    // The first variable that is not empty decides alone: with LC_ALL=C and LANG=fr_FR.UTF-8 the
    // list comes back empty, and LANG is never looked at.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray name = qgetenv(variable);
        if (!name.isEmpty())
            return isCLocale(name) ? QStringList() : uiLanguages;
    }
    return uiLanguages;
}

QString desktopLanguage(const QStringList& languages)
{
    // The desktop's order is the outer loop, so it outweighs the table's: "de", "en-US", "fr"
    // gives "en", although French stands first in the table.
    for (const QString& language : languages) {
        for (const auto& [code, name] : InstalledLanguages) {
            if (isLanguage(language, code))
                return code;
        }
    }
    return QStringLiteral("en");
}

FileLocations fileLocations(const QString& programDir, const QStringList& uiLanguages)
{
    if (isPortable(programDir))
        return {programDir + u'/' + GamePathFileName, programDir + u'/' + LanguageFileName};

    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/krellix");
    // The user's own file first, then the desktop's languages in order, then English; with
    // none there at all, the language stage says so.
    QStringList candidates = {configFolder + u'/' + LanguageFileName};
    for (const QString& language : uiLanguages) {
        // Only the language is matched here; whether the file exists is tested for all candidates
        // together below.
        if (const QString file = installedLanguageFileFor(programDir, language); !file.isEmpty())
            candidates.append(file);
    }
    candidates.append(installedLanguageFile(programDir, QStringLiteral("english.lng")));
    const auto found = std::find_if(candidates.cbegin(), candidates.cend(),
                                    [](const QString& path) { return QFileInfo(path).isFile(); });
    // With no file found, the user's own path is returned although nothing is there, so the caller
    // still has a path to name.
    const QString language = found != candidates.cend() ? *found : candidates.first();
    return {configFolder + u'/' + GamePathFileName, language};
}

QString windowSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/krellix/window.ini");
}

QString startedGamesFile()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without this test an empty runtime folder would yield "/krellix-games", a file in the root.
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/krellix-games");
}

} // namespace krellix::game
