/*
 * Checks where the program looks for its language file and where it keeps the path of the game
 * folder. The first test lays out an installation in a scratch folder and varies what exists, what
 * is writable and which languages the desktop prefers. The second sets the locale variables and
 * checks when they overrule the preferred languages. The last starts the real main window twice on
 * the same folders, so that the second start depends on what the first one saved.
 */
#include "core/game/filelocations.h"
#include "core/store/detailscache.h"
#include "tests/windowfixture.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <iostream>

namespace krellix::test {
namespace {

// The program as installed: <prefix>/bin/krellix and <prefix>/share/krellix/*.lng.
class FileLocationsWorld : public TempWorld
{
protected:
    QString bin() const { return root() + "/prefix/bin"; }
    QString share() const { return root() + "/prefix/share/krellix"; }
    QString userConfig() const { return configHome() + "/krellix"; }

    void installLanguages()
    {
        // Only these two languages are installed, so a German desktop has to fall back to English.
        // The files come from the source tree.
        for (const char* name : {"english.lng", "french.lng"})
            createFile(share() + "/" + name,
                       readFile(QStringLiteral(KRELLIX_SOURCE_DIR "/resources/lang/") + name));
    }
};

TEST_F(FileLocationsWorld, PortableBesideTheProgramElseTheUsersConfigAndTheInstalledLanguage)
{
    // The values index the `languages` array in the loop below, so both must keep the same order.
    // UsersOwn and NoneFound name the same path; they differ in whether the file exists.
    enum Language
    {
        Beside,   // the program folder's language.lng
        UsersOwn, // $XDG_CONFIG_HOME/krellix/language.lng
        English,  // <prefix>/share/krellix/english.lng
        French,
        NoneFound, // the user's own is named, and the language stage says it is missing
    };
    struct Case
    {
        const char* name;
        bool besideProgram; // language.lng in the program's folder
        bool writable;      // the program's folder
        bool usersOwn;
        bool installed; // english.lng and french.lng in <prefix>/share/krellix
        // In order of preference. The region is not needed for a match: fr-CA finds the French
        // file, and "en" before "fr" gives English.
        QStringList uiLanguages;
        Language expected;
    };
    const Case cases[] = {
        {"portable", true, true, false, true, {"fr-FR"}, Beside},
        {"installed, English desktop", false, true, false, true, {"en-GB", "fr-FR"}, English},
        {"installed, French desktop", false, true, false, true, {"fr-CA", "en"}, French},
        {"installed, German desktop", false, true, false, true, {"de-DE"}, English},
        {"installed, German then French",
         false,
         true,
         false,
         true,
         {"de-DE", "de", "fr-FR", "fr"},
         French},
        {"installed, German, English, French",
         false,
         true,
         false,
         true,
         {"de", "en", "fr"},
         English},
        {"user's own language file", false, true, true, true, {"fr-FR"}, UsersOwn},
        {"nothing installed", false, true, false, false, {"en-US"}, NoneFound},
        {"read-only program folder", true, false, false, true, {"en-US"}, English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share these folders, so each begins without the files of the one before.
        QDir(root() + "/prefix").removeRecursively();
        QDir(configHome()).removeRecursively();
        createDir(bin());
        if (c.besideProgram)
            createFile(bin() + "/language.lng", "[Items]\nitmNone=None\n");
        if (c.usersOwn)
            createFile(userConfig() + "/language.lng", "[Items]\nitmNone=Rien\n");
        if (c.installed)
            installLanguages();
        if (!c.writable) {
            // Permission bits do not hold root back, so the case would prove nothing. GTEST_SKIP
            // would leave the whole test, so only this case is passed over.
            if (::geteuid() == 0) {
                std::cout << "[ SKIPPED  ] " << c.name << ": root writes anywhere\n";
                continue;
            }
            // The language file can still be found and read here; what is missing is the right to
            // write beside it. That alone makes the program count as installed, and English is
            // expected.
            QFile::setPermissions(bin(), QFile::ReadOwner | QFile::ExeOwner);
        }

        const game::FileLocations found = game::fileLocations(bin(), c.uiLanguages);
        const QString languages[] = {bin() + "/language.lng", userConfig() + "/language.lng",
                                     share() + "/english.lng", share() + "/french.lng",
                                     userConfig() + "/language.lng"};
        EXPECT_EQ(found.languageFile, languages[c.expected]);
        // The path file stays beside the program only in the portable case. A language file taken
        // from the shared folder still leaves it in the user's config.
        EXPECT_EQ(found.gamePathFile, (c.expected == Beside ? bin() : userConfig()) + "/path.dat");
        // Gives the write permission back, without which the folder's contents could not be
        // removed.
        QFile::setPermissions(bin(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Messages in the C locale mean English, whatever $LANGUAGE lists.
TEST(DesktopLanguages, TheCLocaleMeansEnglish)
{
    struct Case
    {
        const char* name;
        // The first of these that is set decides, in this order; a French LC_ALL therefore hides
        // LANG=C.
        const char *lcAll, *lcMessages, *lang; // nullptr: unset
        bool english;
    };
    const Case cases[] = {
        {"LANG=C", nullptr, nullptr, "C", true},
        {"LC_ALL=C over a French LANG", "C", nullptr, "fr_FR.UTF-8", true},
        {"LC_ALL=POSIX", "POSIX", nullptr, nullptr, true},
        {"LANG=C.UTF-8", nullptr, nullptr, "C.UTF-8", true},
        {"LC_MESSAGES=C", nullptr, "C", "fr_FR.UTF-8", true},
        {"a German LANG", nullptr, nullptr, "de_DE.UTF-8", false},
        {"a French LC_ALL over LANG=C", "fr_FR.UTF-8", nullptr, "C", false},
        {"nothing set", nullptr, nullptr, nullptr, false},
    };
    const char* variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so the loop at the end can restore either state.
    QByteArray saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = qgetenv(variables[i]);
    // Passed in as the desktop's list. The result is either this list unchanged or an empty one,
    // so a German LANG still leaves French first.
    const QStringList fromLanguage = {"fr-FR", "fr", "de-DE", "de"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                qputenv(variables[i], values[i]);
            else
                qunsetenv(variables[i]);
        }
        // EXPECT and not ASSERT, so that a failure still reaches the loop that restores the
        // environment.
        EXPECT_EQ(game::desktopLanguages(fromLanguage), c.english ? QStringList() : fromLanguage);
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i].isNull())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], saved[i]);
    }
}

TEST_F(FileLocationsWorld, InstalledProgramKeepsTheGameFolderInTheUsersConfig)
{
    installLanguages();
    createDir(bin());
    installGame();
    // Both rounds work on the same folders. The second is given no folder answer, as it has to
    // find the path saved by the first.
    for (bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "next start");
        ScriptedDialogs dialogs;
        if (firstStart)
            dialogs.answerFolder(gameDir());
        LibraryServices services(store::detailsCacheFolder());
        FrmMain window(bin(), dialogs, services);
        ASSERT_EQ(window.Form_Load(), FrmMain::LoadResult::Running);
        EXPECT_EQ(window.GamePath(), gameDir());
        EXPECT_EQ(dialogs.folderRequests().size(), firstStart ? 1 : 0);
        EXPECT_EQ(readFile(userConfig() + "/path.dat"), gameDir().toUtf8());
        // The program's own folder must stay empty: nothing may be written beside an installed
        // program.
        EXPECT_EQ(QDir(bin()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
}

} // namespace
} // namespace krellix::test
