/*
 * Checks how a shell-style request to open something is turned into a verb, split into arguments
 * and carried out. Two table tests cover the pure helpers. The fixture tests let ShellExecuteVerb
 * start real processes and compare what these record in the test's folder with what was asked for.
 * Those processes run on their own, so the records are waited for with a deadline. The error
 * argument is preset to Untouched before a call, which shows that a successful call leaves it
 * alone.
 */
#include "core/platform/systemtext.h"
#include "sys/processes.h"
#include "tests/fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <sys/wait.h>

namespace krellix::test {
namespace {

TEST(ShellVerbFor, CodeSelectsVerbAndMask)
{
    struct Case
    {
        long code;
        const char* verb;
        unsigned long mask;
    };
    // Codes outside 1 to 5, here 0, 6 and -1, fall back to "open" with mask 0x440. Code 4 gives
    // the same verb with 0x44C, so the mask has to be checked besides the verb.
    const Case cases[] = {
        {1, "find", 0x440},  {2, "explore", 0x440}, {3, "properties", 0x44C}, {4, "open", 0x44C},
        {5, "print", 0x440}, {0, "open", 0x440},    {6, "open", 0x440},       {-1, "open", 0x440},
    };
    for (const Case& c : cases) {
        const ShellVerb verb = ShellVerbFor(c.code);
        EXPECT_EQ(verb.verb, QString::fromLatin1(c.verb)) << "code " << c.code;
        EXPECT_EQ(verb.mask, c.mask) << "code " << c.code;
    }
}

TEST(SplitWindowsCommandLine, SplitsAsTheCRuntimeDoes)
{
    struct Case
    {
        const char* line;
        QStringList arguments;
    };
    // Backslashes are special only in front of a quote: each pair gives one, and an odd one left
    // over makes the quote literal. Two and a quote thus give one backslash and open a quoted
    // part, while three give a backslash and a plain quote. In a\\b both stay. Two quotes in a row
    // inside a quoted part give one quote and the part goes on, so "a""b" c splits into a"b and c.
    const Case cases[] = {
        {R"(+set fs_game etpro +set r_fullscreen 1 +exec "_krx_temp.cfg")",
         {"+set", "fs_game", "etpro", "+set", "r_fullscreen", "1", "+exec", "_krx_temp.cfg"}},
        {"", {}},
        {" \t ", {}},
        {" a\tb  c ", {"a", "b", "c"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("")", {""}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"("unterminated quote)", {"unterminated quote"}},
        {R"(C:\Program Files\ET)", {R"(C:\Program)", R"(Files\ET)"}},
        {R"(a\\b c\)", {R"(a\\b)", R"(c\)"}},
        {R"(a\"b)", {R"(a"b)"}},
        {R"(a\\"b c")", {R"(a\b c)"}},
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("C:\game dir\\" next)", {R"(C:\game dir\)", "next"}},
        {R"("say ""hi""")", {R"(say "hi")"}},
        {R"("a""b" c)", {R"(a"b)", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitWindowsCommandLine(QString::fromUtf8(c.line)).join(u'|').toStdString(),
                  c.arguments.join(u'|').toStdString())
            << c.line;
}

class ShellExecuteVerbTest : public TempWorld
{
protected:
    static constexpr long Untouched = -12345;

    // A stand-in for a desktop helper on PATH that writes its arguments, one a line, and
    // its working directory into `record`.
    void installRecordingHelper(const QString& name, const QString& record)
    {
        // The record is built under another name and moved into place last, because waitForFile()
        // reads as soon as the name exists and could otherwise get half of it. arg() fills in each
        // %1 and leaves printf's %s alone.
        const QString script = QStringLiteral(R"sh(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "%1.tmp"
printf -- '--cwd\n%s\n' "$(pwd)" >> "%1.tmp"
mv "%1.tmp" "%1"
)sh")
                                   .arg(absolute(record));
        const QString helper = createFile("bin/" + name, script.toUtf8());
        // A search along PATH passes over files without a run bit.
        QFile::setPermissions(helper, QFile::permissions(helper) | QFile::ExeOwner);
    }

    // Polls for a file that a started program writes, with a deadline.
    QByteArray waitForFile(const QString& path)
    {
        // Looks about every 10 ms for up to five seconds, with Qt's pending events handled in
        // between. Running out of time is not reported: the file is read anyway, and the caller's
        // comparison has to show the failure.
        QDeadlineTimer deadline(5000);
        while (!exists(path) && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return readFile(path);
    }
};

TEST_F(ShellExecuteVerbTest, StartsTheGameDetachedInItsDirectory)
{
    installGame();
    const QString parameters = R"(+set fs_game etpro +set r_fullscreen 1 +exec "_krx_temp.cfg")";
    long error = Untouched;
    const qint64 pid =
        ShellExecuteVerb(0, gameDir() + "/ET.exe", gameDir(), parameters, SW_SHOWNORMAL, error);
    EXPECT_NE(pid, 0);
    EXPECT_EQ(error, Untouched);

    GameStart start;
    ASSERT_TRUE(waitForGameStart(start));
    // The splitter gives the expected list here; this same command line is checked word for word
    // in its own table above.
    EXPECT_EQ(start.arguments, SplitWindowsCommandLine(parameters));
    EXPECT_EQ(start.workingDirectory, gameDir());
    // Not our child: nothing to reap, no zombie left behind.
    int status = 0;
    // For a child that is still running, WNOHANG would give 0. Only -1 with ECHILD shows that the
    // process is no child of the test. errno is copied at once, before the checks below can change
    // it.
    const pid_t reaped = waitpid(pid_t(pid), &status, WNOHANG);
    const int reapError = errno;
    EXPECT_EQ(reaped, -1);
    EXPECT_EQ(reapError, ECHILD);
}

TEST_F(ShellExecuteVerbTest, StartsAWindowsProgramThroughWine)
{
    // The leading MZ marks a Windows program, so it is wine that gets started, with the program's
    // path as its first argument.
    const QString program = createFile("game/ET.exe", "MZ");
    installRecordingHelper("wine", "wine-args");
    long error = Untouched;
    EXPECT_NE(ShellExecuteVerb(0, program, gameDir(), R"(+exec "my cfg.cfg")", 1, error), 0);
    EXPECT_EQ(error, Untouched);
    // The quotes are gone but the space is kept: "my cfg.cfg" arrives as one argument and so fills
    // one line.
    EXPECT_EQ(waitForFile("wine-args"),
              program.toUtf8() + "\n+exec\nmy cfg.cfg\n--cwd\n" + gameDir().toUtf8() + "\n");
}

TEST_F(ShellExecuteVerbTest, FailuresGiveTheShellsErrorCodes)
{
    createFile("game/Win.exe", "MZ");
    createFile("game/run.sh", "#!/bin/sh\n"); // a program without its run bit
    createFile("game/readme.txt", "text");
    // Both of these exist under a program's name but cannot be run, so the table expects access
    // denied for them, not file not found.
    createDir("folder/ET.exe");
    createFile("text/ET.exe", "not a program");
    struct Case
    {
        long verb;
        QString file;
        QString directory;
        QString parameters;
        long error;
    };
    // A file given parameters is to be run as a program; one that cannot be run is never
    // shown on the desktop instead, dropping its parameters.
    const QString gameParameters = "+set fs_game etpro";
    // A missing last part gives SE_ERR_FNF, a missing folder above it SE_ERR_PNF. So "nowhere"
    // alone is a file not found, while "nowhere/ET.exe" is a path not found. A missing working
    // directory gives SE_ERR_PNF too, even though readme.txt itself exists.
    const Case cases[] = {
        {0, "game/missing.exe", "", "", SE_ERR_FNF},
        {0, "nowhere/ET.exe", "", "", SE_ERR_PNF},
        {2, "nowhere", "", "", SE_ERR_FNF},
        {0, "game/Win.exe", "game", "", SE_ERR_NOASSOC}, // a Windows program and no wine
        {0, "game/run.sh", "game", "", SE_ERR_ACCESSDENIED},
        {0, "game/readme.txt", "nowhere", "", SE_ERR_PNF},
        {2, "game/readme.txt", "", "", SE_ERR_NOASSOC}, // only folders are explored
        {1, "game", "", "", SE_ERR_NOASSOC},
        {3, "game/readme.txt", "", "", SE_ERR_NOASSOC},
        {5, "game/readme.txt", "", "", SE_ERR_NOASSOC},
        {0, "folder/ET.exe", "folder", gameParameters, SE_ERR_ACCESSDENIED},
        {0, "text/ET.exe", "text", gameParameters, SE_ERR_ACCESSDENIED},
        {0, "folder/missing.exe", "folder", gameParameters, SE_ERR_FNF},
    };
    // Only the test's own helpers are on PATH: no wine.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", absolute("bin").toUtf8());
    for (const Case& c : cases) {
        long error = Untouched;
        // An empty cell stays an empty string and does not go through absolute(), so the call sees
        // that no directory was given.
        const QString directory = c.directory.isEmpty() ? QString() : absolute(c.directory);
        EXPECT_EQ(ShellExecuteVerb(c.verb, absolute(c.file), directory, c.parameters, 1, error), 0)
            << c.file.toStdString();
        EXPECT_EQ(error, c.error) << "verb " << c.verb << " " << c.file.toStdString();
    }
    // The environment belongs to the whole process, so the old PATH must be back before other
    // tests run.
    qputenv("PATH", path);
    EXPECT_FALSE(exists("opened")) << "something was handed to the desktop";
}

TEST_F(ShellExecuteVerbTest, FoldersDocumentsAndNotesOpenOnTheDesktop)
{
    createDir("-demos/cup final");
    createFile("notes/match 1.dm_84.txt");
    createFile("readme.txt", "text");
    struct Case
    {
        long verb;
        QString file;
        QString parameters;
        QString opened;
    };
    // For notepad the file to open is the parameter, and the program's name matches in any case,
    // with or without .exe. "new note.txt" is not made beforehand, yet its path must still reach
    // the opener.
    const Case cases[] = {
        {2, "-demos/cup final", "", absolute("-demos/cup final")},
        {0, "-demos", "", absolute("-demos")},
        {0, "readme.txt", "", absolute("readme.txt")},
        {0, "notepad", absolute("notes/match 1.dm_84.txt"), absolute("notes/match 1.dm_84.txt")},
        {0, "NotePad.EXE", absolute("notes/new note.txt"), absolute("notes/new note.txt")},
    };
    // Relative names, so that a leading dash would reach the opener if it were passed on.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root()));
    QStringList expected;
    for (const Case& c : cases) {
        long error = Untouched;
        EXPECT_NE(ShellExecuteVerb(c.verb, c.file, "", c.parameters, 1, error), 0)
            << c.file.toStdString();
        EXPECT_EQ(error, Untouched);
        // The list grows with each case and is compared as a whole, so the order counts and an
        // earlier entry that changed would show.
        expected << c.opened;
        // One at a time, as a user opens them.
        EXPECT_EQ(openedPaths(int(expected.size())).join(u'\n').toStdString(),
                  expected.join(u'\n').toStdString());
    }
    QDir::setCurrent(saved);
}

// Names that are not valid UTF-8 reach the started programs byte for byte.
TEST_F(ShellExecuteVerbTest, NamesThatAreNotUtf8ReachProgramsUnchanged)
{
    installGame();
    // The local variable hides the fixture's root() from here on, hence the explicit this.
    const QByteArray root = QFile::encodeName(this->root());
    const QByteArray game = root + "/game \xff";
    // The system call takes raw bytes; a QString could not carry \xff through Qt's own rename.
    ASSERT_EQ(::rename(QFile::encodeName(gameDir()).constData(), game.constData()), 0);
    const QByteArray folder = game + "/cup\xfe";
    const QByteArray note = game + "/m\xe9.dm_84.txt";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // ShellExecuteVerb takes QStrings, so the raw bytes are decoded first. The records below then
    // prove that the way back gives the same bytes.
    const auto text = [](const QByteArray& bytes) { return platform::decodeSystemText(bytes); };

    long error = Untouched;
    EXPECT_NE(ShellExecuteVerb(2, text(folder), "", "", 1, error), 0);
    EXPECT_EQ(waitForFile("opened/0"), folder);
    EXPECT_NE(ShellExecuteVerb(0, "notepad", "", text(note), 1, error), 0);
    EXPECT_EQ(waitForFile("opened/1"), note);
    EXPECT_NE(ShellExecuteVerb(0, text(game + "/ET.exe"), text(game), text("+exec \"\xfc.cfg\""), 1,
                               error),
              0);
    // Only the start of the record is compared. If that fails, percent encoding keeps the odd
    // bytes readable in the message.
    const QByteArray record = waitForFile("game-starts/0.args");
    EXPECT_TRUE(record.startsWith("+exec\n\xfc.cfg\n--cwd\n" + game + "\n"))
        << record.toPercentEncoding().toStdString();
    EXPECT_EQ(error, Untouched);
    // Qt cannot name these to clean up.
    ::rmdir(folder.constData());
    ::rename(game.constData(), QFile::encodeName(gameDir()).constData());
}

} // namespace
} // namespace krellix::test
