/*
 * Runs the main window's start in a temporary world and checks which game folder it settles on,
 * which of that folder's games it plays, and where that game's demos are read. A case usually
 * prepares path.dat and the program files, queues answers in the scripted dialogs, loads the
 * window, and then compares the recorded dialog requests, the window's game and the bytes left in
 * path.dat. Answers must be queued before the load, because the dialogs come up during it. Empty
 * program files are enough for most cases, since the game is recognised here by file name and not
 * by content. Several tables build on what their earlier rows left on disk, so their order
 * matters.
 */
#include "core/store/detailscache.h"
#include "tests/windowfixture.h"

#include "core/game/gamefolders.h"
#include "core/platform/systemtext.h"
#include "lang/inireader.h"
#include "sys/commondialogs.h"

#include <QScopeGuard>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <utility>

namespace krellix::test {
namespace {

// "@" stands for the absolute path of the case's game directory.
struct StoredPathCase
{
    // Also becomes the last part of the test's name, where GoogleTest takes only letters, digits
    // and underscores and wants each name once.
    const char* name;
    QByteArray gameFolder;             // under the temporary root; holds ET.exe
    std::optional<QByteArray> pathDat; // nullopt: no path.dat
    std::optional<QByteArray> chosen;  // the browser's answer; nullopt: no browser expected
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const StoredPathCase& c, std::ostream* out)
{
    *out << c.name;
}

// A case without a chosen folder expects the path to be read from path.dat, past leading line
// breaks and only up to the next one. The others must end in the browser, because path.dat is
// missing, holds only line breaks or names a folder that is not there. The last name holds single
// \xe9 bytes, which are not valid UTF-8.
const StoredPathCase storedPathCases[] = {
    {"SecondLineAfterCrLf", "game", "@\r\nC:\\older\\line", std::nullopt},
    {"LeadingLineBreaks", "game", "\r\n\n\r@\n", std::nullopt},
    {"NoPathDat", "game", std::nullopt, "@"},
    {"OnlyLineBreaks", "game", "\r\n\r\n", "@"},
    {"LongerStalePath", "game", "/gone/a/much/longer/directory/than/the/new/one\r\nx", "@"},
    {"TrailingSlashKept", "game", std::nullopt, "@/"},
    {"NonAsciiDirectory", "jeu \xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", std::nullopt, "@"},
    {"BytesThatAreNotUtf8", "jeu-\xe9t\xe9", "/gone", "@"},
};

// Runs one StoredPathCase per test on a game folder whose name may be bytes that a QString path
// could not carry to the disk.
class StoredGamePath : public WindowWorld, public ::testing::WithParamInterface<StoredPathCase>
{
protected:
    // The folder is made byte for byte, whatever encoding its name has.
    QByteArray makeGameFolder(const QByteArray& name)
    {
        // The name goes to the system calls as raw bytes, so Qt's file name conversion never
        // touches it.
        folder_ = root().toUtf8() + "/" + name;
        ::mkdir(folder_.constData(), 0755);
        const int file = ::open((folder_ + "/ET.exe").constData(), O_CREAT | O_WRONLY, 0755);
        // An EXPECT, because the ASSERT macros return without a value and so cannot be used in a
        // function that returns one.
        EXPECT_GE(file, 0);
        ::close(file);
        return folder_;
    }

    // Qt cannot name what is not UTF-8, so the folder goes the way it came.
    void TearDown() override
    {
        ::unlink((folder_ + "/ET.exe").constData());
        ::rmdir(folder_.constData());
        // Comes after the folder's own removal, which has to unlink the program first, since rmdir
        // takes only an empty folder.
        WindowWorld::TearDown();
    }

private:
    // Set by makeGameFolder and kept as bytes, so that TearDown removes exactly the name that was
    // made.
    QByteArray folder_;
};

// Starts the window twice: the first start finds or asks for the folder, the second must live from
// what the first one left in path.dat.
TEST_P(StoredGamePath, ReadChosenAndSavedAsTheExactBytes)
{
    const StoredPathCase& c = GetParam();
    const QByteArray folder = makeGameFolder(c.gameFolder);
    // Takes the text by value because replace() edits it in place. With the folder /tmp/x/game,
    // "@/" becomes "/tmp/x/game/".
    const auto withFolder = [&](QByteArray text) { return text.replace("@", folder); };

    // A case without pathDat must start with no such file at all, whatever the fixture's set-up
    // put there.
    QFile::remove(programDir() + "/path.dat");
    if (c.pathDat)
        writePathDat(withFolder(*c.pathDat));
    // Empty when there is no path.dat. It is compared below only in cases without a chosen folder,
    // and those all have the file.
    const QByteArray storedBefore = readFile(programDir() + "/path.dat");
    if (c.chosen)
        dialogs.answerFolder(platform::decodeSystemText(withFolder(*c.chosen)));

    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // A chosen folder is expected exactly as answered, with its trailing slash if it has one. A
    // stored one is expected without the lines around it.
    const QByteArray expected = c.chosen ? withFolder(*c.chosen) : folder;
    EXPECT_EQ(platform::encodeSystemText(window().GamePath()), expected);
    EXPECT_EQ(dialogs.folderRequests().size(), c.chosen ? 1 : 0);
    // After a choice the file holds the new path alone, so a longer old path must leave no tail
    // behind. Without a choice the file is untouched, its second line included.
    EXPECT_EQ(readFile(programDir() + "/path.dat"), c.chosen ? expected : storedBefore);

    // The next start finds the game without asking.
    closeWindow();
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(platform::encodeSystemText(window().GamePath()), expected);
    // The requests add up over both starts, so the same count as before means that the second
    // start did not ask.
    EXPECT_EQ(dialogs.folderRequests().size(), c.chosen ? 1 : 0);
}

// The lambda turns the case's name into the end of the test's name, as in
// PathDat/StoredGamePath.ReadChosenAndSavedAsTheExactBytes/NoPathDat.
INSTANTIATE_TEST_SUITE_P(PathDat, StoredGamePath, ::testing::ValuesIn(storedPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Adds nothing to WindowWorld; it gives these tests a suite name of their own.
class GameDirectory : public WindowWorld
{
};

// Each case starts from a path.dat that names a missing folder and gives the browser one answer
// that cannot be used. The start must end with the window hidden, its tree empty and path.dat as
// it was.
TEST_F(GameDirectory, CancelWrongOrUnstorableFolderEndsTheStartWithoutShowingTheWindow)
{
    struct Case
    {
        const char* name;
        // nullopt cancels the browser.
        std::optional<QString> chosen;
        bool refusedName; // path.dat could not give the name back
        // The wrong-folder message follows. The folders with a line break expect it as well, after
        // the message about their name.
        bool warns;
    };
    // path.dat keeps only the first line of what it holds.
    const QString withLineFeed = root() + "/game\nfolder";
    const QString withCarriageReturn = root() + "/game\rfolder";
    const Case cases[] = {
        {"cancel", std::nullopt, false, false},
        {"folder without a game program", modDir(), false, true},
        {"game folder with a line feed", withLineFeed, true, true},
        {"game folder with a carriage return", withCarriageReturn, true, true},
    };
    // Both folders do hold a game program, so it is their name alone that gets them refused.
    for (const QString& folder : {withLineFeed, withCarriageReturn})
        createFile(folder + "/ET.exe");
    // Gives the tree something it could show, so that an empty tree below means the demos were not
    // loaded.
    createFile("game/etpro/demos/a.dm_84");
    const QByteArray stale = (root() + "/nowhere").toUtf8();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePathDat(stale);
        // New dialogs for each case, so that the counts below start from zero.
        ScriptedDialogs local;
        local.answerFolder(c.chosen);
        if (c.refusedName)
            local.answerMessage();
        if (c.warns)
            local.answerMessage();
        // Declared before the window, so it is destroyed after the window that was given it.
        LibraryServices services(store::detailsCacheFolder());
        FrmMain window(programDir(), local, services);
        EXPECT_EQ(window.Form_Load(), FrmMain::LoadResult::Closed);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.findChild<TreeView*>("tvwDemos")->Nodes().Count(), 0);
        // A start that fails must not replace the stored path, not even with the folder just
        // chosen.
        EXPECT_EQ(readFile(programDir() + "/path.dat"), stale);

        // An ASSERT, because the next line takes the first element.
        ASSERT_EQ(local.folderRequests().size(), 1);
        const FolderBrowseRequest& request = local.folderRequests()[0];
        const HeldTexts& texts = window.texts();
        EXPECT_EQ(request.title,
                  "Choose the Enemy Territory game folder, the one that holds et.x86 (the Linux "
                  "game) or ET.exe (the Windows game, run through Wine).\r\nFor example: "
                  "/usr/local/games/enemy-territory");
        EXPECT_EQ(request.rootPath, "/");
        EXPECT_EQ(request.flags, BIF_STATUSTEXT);

        // The cancel expects 0 messages, the folder without a program 1 and the folders with a
        // line break 2.
        ASSERT_EQ(local.messages().size(), int(c.refusedName) + int(c.warns));
        if (c.refusedName) {
            // With two messages the one about the name comes first and the wrong-folder one last;
            // with a single message first() and last() are the same.
            EXPECT_EQ(local.messages().first().text, texts.errFolderLineBreak);
            EXPECT_EQ(local.messages().first().title, "Krellix ");
            EXPECT_EQ(local.messages().first().flags, MB_ICONINFORMATION);
        }
        if (c.warns) {
            EXPECT_EQ(local.messages().last().text,
                      "The chosen folder holds neither et.x86 nor ET.exe, so it is not the game "
                      "folder.\r\n" +
                          texts.errProgramEnd);
            EXPECT_EQ(local.messages().last().title, "Krellix : " + texts.itmError);
            EXPECT_EQ(local.messages().last().flags, MB_ICONWARNING);
        }
    }
}

// A language file written for the first keys, before the native game was known, keeps its own
// wording of the first-start prompt and of the wrong-folder message.
TEST_F(GameDirectory, PromptAndWrongFolderMessageComeFromTheLanguageFilesKeys)
{
    // Replaces the fixture's language file as a whole. The file itself gets single backslashes,
    // and the prompt must show them unchanged.
    createFile(programDir() + "/language.lng",
               "[Actions]\nactChooseDirectory=Choisissez le dossier qui contient ET.exe.\n"
               "actIExample=Par exemple : C:\\Jeux\\ET\n"
               "[Errors]\nerrInvalidSelection=Ce dossier ne contient pas ET.exe.\n"
               "errProgramEnd=Fin.\n[Items]\nitmError=Erreur\n");
    writePathDat((root() + "/nowhere").toUtf8());
    dialogs.answerFolder(modDir());
    dialogs.answerMessage();
    EXPECT_EQ(start(), FrmMain::LoadResult::Closed);
    ASSERT_EQ(dialogs.folderRequests().size(), 1);
    // The prompt and the example are two keys, joined by a line break; the message below joins
    // errInvalidSelection and errProgramEnd in the same way.
    EXPECT_EQ(dialogs.folderRequests()[0].title,
              "Choisissez le dossier qui contient ET.exe.\r\nPar exemple : C:\\Jeux\\ET");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Ce dossier ne contient pas ET.exe.\r\nFin.");
    EXPECT_EQ(dialogs.messages()[0].title, "Krellix : Erreur");
}

// The shipped language files name both programs in those texts.
TEST(ShippedLanguageFiles, GameFolderTextsNameBothPrograms)
{
    for (const char* name : {"english.lng", "french.lng"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(KRELLIX_SOURCE_DIR "/resources/lang/") + name;
        for (const auto& [section, key] : {std::pair{"Actions", "actChooseDirectory"},
                                           std::pair{"Errors", "errInvalidSelection"}}) {
            // A missing key gives an empty text, which names neither program and so fails the
            // check below.
            const QString text = FindIniString(section, key, path).value_or(QString());
            EXPECT_TRUE(text.contains("et.x86") && text.contains("ET.exe"))
                << key << ": " << text.toStdString();
        }
        // The example only has to be there, since its wording is left to each language.
        EXPECT_FALSE(FindIniString("Actions", "actIExample", path).value_or(QString()).isEmpty());
    }
}

// --- Where the folder browser opens ------------------------------------------------------

TEST_F(TempWorld, GameFolderIsTheFirstPlaceHoldingEitherGameProgram)
{
    // In order of preference. None of the folders exists yet, so the first case also covers places
    // that are missing.
    const QStringList places{absolute("usr-local"), absolute("opt"), absolute("home")};
    struct Case
    {
        const char* name;
        QStringList files; // made in this case, on top of those of the cases before
        QString found;
    };
    // The files pile up, so each later find must win over those before it: home first, then opt,
    // then usr-local. The "x" files make folders named like the programs, and these stay in place
    // while the later cases look for real ones.
    const Case cases[] = {
        {"nothing there", {}, ""},
        {"a folder named like the program",
         {"usr-local/et.x86/x", "opt/ET.exe/x", "opt/etl.x86_64/x"},
         ""},
        {"ET: Legacy's client", {"home/etl.i386"}, places[2]},
        {"the Windows game", {"home/ET.exe"}, places[2]},
        {"the Linux game in an earlier place", {"opt/et.x86"}, places[1]},
        {"the first place", {"usr-local/ET.exe"}, places[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file : c.files)
            createFile(file);
        EXPECT_EQ(game::findGameFolder(places), c.found);
    }
}

TEST_F(GameDirectory, FirstStartOpensTheBrowserOnTheGameWhereItIsUsuallyInstalledElseHome)
{
    // The folder passed as home does not exist, so a find here can only come from a place outside
    // the test's own home. The browser would then open there and not where the cases expect.
    if (!game::findGameFolder(game::usualGameFolders(absolute("no-home"))).isEmpty())
        GTEST_SKIP() << "this machine has the game installed, where the browser opens";
    // The programs stay from case to case. In the last one both folders hold a game, and
    // enemy-territory directly under home must win over the one in .local/share.
    const struct
    {
        const char* program; // made under the player's home folder
        QString opensOn;
    } cases[] = {
        {nullptr, homeDir()},
        {".local/share/enemy-territory/ET.exe", homeDir() + "/.local/share/enemy-territory"},
        {"enemy-territory/et.x86", homeDir() + "/enemy-territory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opensOn.toStdString());
        if (c.program)
            createFile(homeDir() + "/" + c.program);
        // The case before may have ended with its folder saved, and this start would then not ask.
        QFile::remove(programDir() + "/path.dat");
        ScriptedDialogs local;
        local.answerFolder(c.opensOn); // the player takes what is offered
        if (!c.program)
            local.answerMessage(); // the home folder is no game folder
        LibraryServices services(store::detailsCacheFolder());
        FrmMain window(programDir(), local, services);
        // The home folder itself holds no program, so accepting it ends the start, while accepting
        // a game folder lets it run.
        EXPECT_EQ(window.Form_Load(),
                  c.program ? FrmMain::LoadResult::Running : FrmMain::LoadResult::Closed);
        ASSERT_EQ(local.folderRequests().size(), 1);
        EXPECT_EQ(local.folderRequests()[0].initialFolder, c.opensOn);
        window.close();
    }
}

// --- Which game a folder holds -----------------------------------------------------------

TEST_F(GameDirectory, FolderHoldsTheWindowsGameTheNativeGameOrNoGame)
{
    enum Item
    {
        Program,           // a program with its run bit
        ProgramWithoutRun, // a program without it: found, and reported when it does not start
        Folder,
    };
    struct Case
    {
        const char* name;
        // nullopt leaves that program out of the folder.
        std::optional<Item> windows, native; // ET.exe and et.x86 in the folder
        game::GameInstall::Kind kind;
    };
    const Case cases[] = {
        {"Windows game", Program, std::nullopt, game::GameInstall::Kind::Windows},
        {"native game", std::nullopt, Program, game::GameInstall::Kind::Native},
        {"both: the native one is used", Program, Program, game::GameInstall::Kind::Native},
        {"neither", std::nullopt, std::nullopt, game::GameInstall::Kind::None},
        {"a folder named et.x86", std::nullopt, Folder, game::GameInstall::Kind::None},
        {"a folder named et.x86 beside ET.exe", Program, Folder, game::GameInstall::Kind::Windows},
        {"et.x86 without its run bit", std::nullopt, ProgramWithoutRun,
         game::GameInstall::Kind::Native},
    };
    const QString nativeMod = homeModDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = createDir(QStringLiteral("kinds/%1").arg(c.name));
        for (auto [item, name] : {std::pair{c.windows, "ET.exe"}, std::pair{c.native, "et.x86"}}) {
            const QString path = folder + "/" + name;
            // An empty optional compares unequal to Folder and then fails the next test too, so
            // nothing is made for it.
            if (item == Folder)
                createDir(path);
            else if (item)
                QFile::setPermissions(createFile(path), item == Program
                                                            ? QFile::ReadOwner | QFile::ExeOwner
                                                            : QFile::ReadOwner);
        }
        writePathDat(folder.toUtf8());
        // An earlier native case made this folder, and the check below that a Windows game makes
        // none would find it.
        QDir(homeDir() + "/.etwolf").removeRecursively();
        const bool accepted = c.kind != game::GameInstall::Kind::None;
        ScriptedDialogs local;
        // The cancel ends the start after the one request that is counted below.
        if (!accepted)
            local.answerFolder(std::nullopt);

        LibraryServices services(store::detailsCacheFolder());

        FrmMain window(programDir(), local, services);
        EXPECT_EQ(window.Form_Load(),
                  accepted ? FrmMain::LoadResult::Running : FrmMain::LoadResult::Closed);
        EXPECT_EQ(local.folderRequests().size(), accepted ? 0 : 1);
        if (!accepted)
            continue;
        const game::GameInstall& game = window.Game();
        EXPECT_EQ(game.kind(), c.kind);
        const bool native = c.kind == game::GameInstall::Kind::Native;
        EXPECT_EQ(game.program(), folder + (native ? "/et.x86" : "/ET.exe"));
        EXPECT_EQ(game.modFolder(), native ? nativeMod : folder + "/etpro");
        // Only the native game's home path is made; the Windows game's folder is left as is.
        EXPECT_EQ(QFileInfo(nativeMod + "/demos").isDir(), native);
        // Holds for both kinds: neither start may make a mod folder inside the install folder.
        EXPECT_FALSE(exists(folder + "/etpro"));
    }
}

// ET: Legacy's client under each name its builds have; a folder of that name is no game.
TEST_F(GameDirectory, EtLegacysClientKeepsItsFilesInItsOwnHomeAndPlaysItsOwnMod)
{
    for (const char* program : {"etl", "etl.x86_64", "etl.i386"}) {
        SCOPED_TRACE(program);
        // One folder for each name, so that only one client is found and no question about several
        // games comes up.
        const QString folder = createDir(QStringLiteral("legacy/%1").arg(program));
        QFile::setPermissions(createFile(folder + "/" + program),
                              QFile::ReadOwner | QFile::ExeOwner);
        writePathDat(folder.toUtf8());
        // Removes what the start before made, so that the demo folder checked below must come from
        // this one.
        QDir(legacyHome()).removeRecursively();
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        const game::GameInstall& game = window().Game();
        EXPECT_EQ(game.kind(), game::GameInstall::Kind::Legacy);
        EXPECT_EQ(game.program(), folder + "/" + program);
        EXPECT_EQ(game.homePath(), legacyHome());
        EXPECT_EQ(game.modName(), "legacy");
        EXPECT_EQ(game.modFolder(), legacyModDir());
        EXPECT_EQ(window().DemoFolder(), legacyModDir() + "/demos");
        EXPECT_TRUE(QFileInfo(legacyModDir() + "/demos").isDir());
        EXPECT_FALSE(exists(homeDir() + "/.etwolf"));
        EXPECT_FALSE(exists(folder + "/legacy"));
        EXPECT_TRUE(dialogs.messages().isEmpty());
        closeWindow();
    }

    const QString notAGame = createDir("legacy/folder/etl.x86_64");
    // path.dat names the parent, legacy/folder, in which etl.x86_64 is a folder and not a program.
    writePathDat(QFileInfo(notAGame).absolutePath().toUtf8());
    dialogs.answerFolder(std::nullopt);
    EXPECT_EQ(start(), FrmMain::LoadResult::Closed);
    // Counts the requests of all starts in this test, so it also shows that the three before did
    // not ask.
    EXPECT_EQ(dialogs.folderRequests().size(), 1);
}

// The first start asks which of the folder's games plays the demos, and every later start
// uses that one while the folder and its program are there; a cancel ends the start.
TEST_F(GameDirectory, AFolderWithMoreThanOneGameAsksWhichPlaysOnceAndKeepsTheChoice)
{
    // The Windows game is there already; the native one goes before it, as it always did.
    for (const char* program : {"et.x86", "etl.x86_64"})
        QFile::setPermissions(createFile(gameDir() + "/" + program),
                              QFile::ReadOwner | QFile::ExeOwner);
    // A second folder with two games, to see what becomes of the choice when path.dat moves from
    // one folder to another.
    const QString other = createDir("other");
    for (const char* program : {"ET.exe", "etl"})
        createFile(other + "/" + program);
    QFile::remove(programDir() + "/path.dat");
    using Kind = game::GameInstall::Kind;
    // Each step goes on from the files and the kept choice of the one before, so the order is part
    // of the test. Going back to the first folder asks again, because the choice made in between
    // for the other folder has taken the place of the first one.
    const struct
    {
        const char* name;
        std::function<void()> before;
        // The place in choices of the answer given, counted from 0; -1 cancels.
        std::optional<int> choice; // none: not asked
        std::optional<Kind> kind;  // none: the start ends
        // The folder's own ET.exe is offered only once et.x86 is gone: of the two 2.60b programs
        // just the one that would be used is listed.
        QStringList choices;
    } steps[] = {
        {"the first start, after the folder browser",
         [&] { dialogs.answerFolder(gameDir()); },
         0,
         Kind::Legacy,
         {"ET: Legacy (etl.x86_64)", "Enemy Territory 2.60b (et.x86)"}},
        {"the choice kept", [] {}, std::nullopt, Kind::Legacy, {}},
        {"another folder with two games",
         [&] { writePathDat(other.toUtf8()); },
         -1,
         std::nullopt,
         {"ET: Legacy (etl)", "Enemy Territory 2.60b (ET.exe)"}},
        {"asked again after the cancel",
         [] {},
         1,
         Kind::Windows,
         {"ET: Legacy (etl)", "Enemy Territory 2.60b (ET.exe)"}},
        {"back in the first folder",
         [&] { writePathDat(gameDir().toUtf8()); },
         1,
         Kind::Native,
         {"ET: Legacy (etl.x86_64)", "Enemy Territory 2.60b (et.x86)"}},
        {"the chosen program gone, two games left",
         [&] { QFile::remove(gameDir() + "/et.x86"); },
         1,
         Kind::Windows,
         {"ET: Legacy (etl.x86_64)", "Enemy Territory 2.60b (ET.exe)"}},
        {"one game left",
         [&] { QFile::remove(gameDir() + "/ET.exe"); },
         std::nullopt,
         Kind::Legacy,
         {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The requests add up over the steps, so each step looks only at how many came after this
        // point.
        const qsizetype asked = dialogs.choiceRequests().size();
        step.before();
        if (step.choice)
            dialogs.answerChoice(*step.choice);
        EXPECT_EQ(start(), step.kind ? FrmMain::LoadResult::Running : FrmMain::LoadResult::Closed);
        ASSERT_EQ(dialogs.choiceRequests().size(), asked + (step.choice ? 1 : 0));
        if (step.choice) {
            const ChoiceRequest& request = dialogs.choiceRequests().last();
            // Read after the start, when path.dat names the folder in question, whether the
            // browser or the step itself put it there.
            const QString folder = readFile(programDir() + "/path.dat");
            EXPECT_EQ(request.text,
                      "The game folder " + folder +
                          " holds more than one game. Which one should play the demos? Krellix "
                          "keeps the choice for this folder.");
            EXPECT_EQ(request.title, "Krellix");
            EXPECT_EQ(request.choices, step.choices);
            EXPECT_EQ(request.cancel, "Cancel");
            EXPECT_TRUE(request.keepChoice.isEmpty());
        }
        if (step.kind) {
            EXPECT_EQ(window().Game().kind(), *step.kind);
        } else {
            EXPECT_FALSE(window().isVisible());
        }
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_TRUE(dialogs.allAnswered());
        closeWindow();
    }
    // The file holds the folder and nothing else, so the choice of game must be kept somewhere
    // other than path.dat.
    EXPECT_EQ(readFile(programDir() + "/path.dat"), gameDir().toUtf8()) << "its format changed";
}

class NativeGameDirectory : public NativeWindowWorld
{
};

TEST_F(NativeGameDirectory, DemosAreReadFromTheHomePathWhoseDemoFolderIsKept)
{
    // The player's game ran before and wrote its demo folder with another case; the install
    // folder's own demos are not the player's.
    createFile(homeModDir() + "/Demos/cup/a.dm_84", "demo");
    // Its name and place differ from the demo in the home path, so reading the install folder
    // would change the tree below.
    createFile("game/etpro/demos/installed.dm_84", "demo");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // The folder cup holds one demo, and that demo is the four bytes of "demo".
    EXPECT_EQ(treeLines(), QStringList({"cup [1]", "cup/a.dm_84 [4]"}));
    EXPECT_EQ(window().DemoFolder(), homeModDir() + "/Demos");
    // On a file system that tells case apart, a start that looked only for the lower-case name
    // would have made a second, empty folder beside the player's.
    EXPECT_FALSE(exists(homeModDir() + "/demos"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

class LegacyGameDirectory : public LegacyWindowWorld
{
};

// ET: Legacy's own mod recorded the player's demos; what another mod's folder of its home
// path holds is not shown.
TEST_F(LegacyGameDirectory, DemosAreTheLegacyModsInEtLegacysHome)
{
    // Three demos in three mod folders, each under its own name; only this first one may reach the
    // tree.
    createFile(legacyModDir() + "/demos/cup/a.dm_84", "demo");
    createFile(legacyHome() + "/etpro/demos/b.dm_84", "demo");
    createFile(homeModDir() + "/demos/c.dm_84", "demo");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(treeLines(), QStringList({"cup [1]", "cup/a.dm_84 [4]"}));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A service, or `env -i`, starts without HOME: the game's files are in the account's home as
// the password database gives it, never at the root of the file system.
TEST_F(NativeGameDirectory, WithoutHomeTheAccountsHomeFromThePasswordDatabase)
{
    const passwd* account = ::getpwuid(::getuid());
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(account, nullptr);
    const QString accountsHome = QFile::decodeName(account->pw_dir);
    // With such an account the test could not tell the account's home from the root of the file
    // system, or would have no folder to look in.
    if (accountsHome == "/" || !QFileInfo(accountsHome).isDir())
        GTEST_SKIP() << "the account has no home folder of its own";
    // This test's game makes its folders in the account's real home: they go afterwards.
    const QString etwolf = accountsHome + "/.etwolf";
    // Noted before the start, so that the clean-up removes only a folder that this test brought
    // into being and never one that the account already had.
    const bool hadFolder = exists(etwolf), rootHadFolder = exists("/.etwolf");
    // Set up before the start, so it also runs when the ASSERT on the start leaves the test early.
    const auto removeWhatWasMade = qScopeGuard([&] {
        if (!hadFolder)
            QDir(etwolf).removeRecursively();
        if (!rootHadFolder)
            QDir("/.etwolf").removeRecursively();
    });

    // SetUp pointed HOME at the temporary home; TearDown puts the original value back.
    qunsetenv("HOME");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(window().Game().modFolder(), etwolf + "/etpro");
    // The real account may already have a demo folder in the other case, which the game keeps
    // using.
    EXPECT_TRUE(QFileInfo(etwolf + "/etpro/demos").isDir() ||
                QFileInfo(etwolf + "/etpro/Demos").isDir());
    // Compared with the state before the start, since the machine may have had such a folder at
    // the root already.
    EXPECT_EQ(exists("/.etwolf"), rootHadFolder);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

} // namespace
} // namespace krellix::test
