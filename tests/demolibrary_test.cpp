/*
 * Checks how a demo folder on disk becomes a DemoLibrary and how its entries are found again by
 * path. A test fills the temporary demo folder through the Library fixture, scans it and mostly
 * compares the text of linesOf with expected lines, which covers paths, folder numbers, flags and
 * tree structure in one go. Tests of repeated scans hand the library scanned last to the next
 * scan, because a library already scanned from has nothing left to take over; a plain scan from
 * scratch is their reference. Lookup tests share one small tree, scanned once its files exist.
 * Where the machine lacks the rights, mounts or file system a test needs, the test skips itself.
 */
#include "core/library/demolibrary.h"
#include "core/library/mounttable.h"
#include "core/library/nameorder.h"
#include "tests/fixture.h"
#include "tests/linkladder.h"
#include "tests/secondwriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <numeric>
#include <ostream>

namespace krellix::test {
namespace {

// A library as one line per entry, in the scan's order: the path, then for a folder its
// number and what it holds, for a demo whether its folder lists a note. Checks on the way
// that the children of every folder give back the same order, each knowing its parent and row.
QStringList linesOf(const library::DemoLibrary& library)
{
    // The entries in the order a depth-first walk meets them. The walk starts at -1, the parent of
    // top-level entries: the demo folder itself has no entry.
    std::vector<qint32> walked;
    // A std::function, because the lambda has to call itself by name.
    const std::function<void(qint32)> walk = [&](qint32 parent) {
        int row = 0;
        for (const qint32 child : library.children(parent)) {
            EXPECT_EQ(library.at(child).parent, parent) << child;
            EXPECT_EQ(library.at(child).row, row++) << child;
            walked.push_back(child);
            walk(child);
        }
    };
    walk(-1);
    // Entry numbers are the scan order, so the walk must give exactly 0, 1, 2 up to size - 1. An
    // entry that no folder lists as its child, or one reached twice, fails the comparison too.
    std::vector<qint32> scanOrder(std::size_t(library.size()));
    std::iota(scanOrder.begin(), scanOrder.end(), 0);
    EXPECT_EQ(walked, scanOrder) << "the scan order is not the tree's";

    QStringList lines;
    for (qint32 entry = 0; entry < library.size(); ++entry) {
        const library::LibraryEntry& item = library.at(entry);
        QString line = library.relativePath(entry);
        if (item.kind == library::LibraryEntry::Kind::Folder) {
            // The number and flags follow the path, as in "alpha/inner #3 empty": the third folder
            // found, with nothing to show in it.
            line += QStringLiteral(" #%1").arg(item.folderNumber);
            if (!item.hasContent)
                line += QStringLiteral(" empty");
            // Kept apart from "empty": a folder that was read and holds no demos is just "empty",
            // one the scan did not read is "empty unlisted".
            if (item.unlisted)
                line += QStringLiteral(" unlisted");
        } else if (item.note == library::LibraryEntry::Note::Listed) {
            // Tells that the folder lists a note file, not that the file holds text: an empty
            // a.dm_84.txt gives "a.dm_84 note" as well. The text is asked for with hasNoteText.
            line += QStringLiteral(" note");
        }
        lines << line;
    }
    return lines;
}

// Counts over the whole library, subfolders included, not just its top level.
int countOf(const library::DemoLibrary& library, library::LibraryEntry::Kind kind)
{
    return int(
        std::count_if(library.entries().begin(), library.entries().end(),
                      [kind](const library::LibraryEntry& entry) { return entry.kind == kind; }));
}

// The temporary world's demo folder, filled by each test; a link is made with `link`.
class Library : public TempWorld
{
public:
    using TempWorld::absolute;
    using TempWorld::createDir;
    using TempWorld::createFile;
    using TempWorld::demoDir;

    void SetUp() override
    {
        // The base sets up the world first; the demo folder is made inside it. A test that adds no
        // file still scans a folder that exists.
        TempWorld::SetUp();
        createDir(demoDir());
    }
    void link(const QString& target, const QString& name)
    {
        // A symbolic link, so the target need not exist, but the folder that `name` lies in must.
        // A failed assertion leaves just this helper, and the test goes on after the call.
        ASSERT_TRUE(QFile::link(target, demoDir() + u'/' + name)) << name.toStdString();
    }
    // Scans without an earlier library, so its result serves the rescan tests as the reference to
    // compare with.
    library::DemoLibrary scan() const { return library::DemoLibrary::scan(demoDir()); }
};

TEST_F(Library, SubfoldersFirstThenDemosEachInNameOrderIgnoringCase)
{
    createFile("game/etpro/demos/Zeta/z.dm_84");
    createDir("game/etpro/demos/alpha/inner");
    createFile("game/etpro/demos/alpha/b.dm_84");
    createFile("game/etpro/demos/alpha/A.dm_83");
    // Neither file counts as a demo, so beta is expected as "empty", though not as "unlisted": it
    // was read.
    createFile("game/etpro/demos/beta/notes.txt", "only notes and other files");
    createFile("game/etpro/demos/beta/readme");
    createFile("game/etpro/demos/.hidden/h.dm_84");
    // x.DM_84 does not appear in the expected lines: the extension must be in lower case, although
    // names are ordered regardless of case. B.dm_84 and b.dm_84 are equal in that order and show
    // how the tie is broken, capital first.
    for (const char* name : {"d.dm_84", "c.dm_84", "b.dm_84", "B.dm_84", "a.dm_84", "x.DM_84"})
        createFile(QStringLiteral("game/etpro/demos/") + name);
    createFile("game/etpro/demos/a.dm_84.txt");
    createFile("game/etpro/demos/c.dm_84.txt", "text");
    // A relay's recording is listed among them; another protocol's name is not.
    createFile("game/etpro/demos/final.tv_84");
    createFile("game/etpro/demos/final.tv_84.txt", "text");
    createFile("game/etpro/demos/final.tv_83");
    // What Krellix cut for the game to play a moment is not the user's.
    createFile("game/etpro/demos/_krx_play_1_1.dm_84");

    const library::DemoLibrary library = scan();
    EXPECT_EQ(library.folder(), demoDir());
    EXPECT_FALSE(library.cancelled());
    // Folders are numbered as they are found: a folder's subtree before its next sibling.
    const QStringList expected = {
        ".hidden #1",    ".hidden/h.dm_84", "alpha #2",         "alpha/inner #3 empty",
        "alpha/A.dm_83", "alpha/b.dm_84",   "beta #4 empty",    "Zeta #5",
        "Zeta/z.dm_84",  "a.dm_84 note",    "B.dm_84",          "b.dm_84",
        "c.dm_84 note",  "d.dm_84",         "final.tv_84 note",
    };
    EXPECT_EQ(linesOf(library), expected);
}

TEST_F(Library, LongAndNonAsciiNamesListInTheSameOrder)
{
    // The Kelvin sign must land between j and l as a "k" would, not behind zz, where its own code
    // would put it.
    const QString kelvin = QStringLiteral("\u212A.dm_84"); // folds to "k"
    for (const QString& name :
         {QStringLiteral("Match2024-01.dm_84"), QStringLiteral("match2024-01.dm_84"),
          QStringLiteral("match2024-00.dm_84"), QStringLiteral("MATCH2024-02.dm_84"),
          QStringLiteral("\u00e9t\u00e9.dm_84"), QStringLiteral("\u00c9t\u00e9.dm_84"),
          QStringLiteral("zz.dm_84"), QStringLiteral("j.dm_84"), QStringLiteral("l.dm_84"), kelvin,
          QStringLiteral("\u00e9t\u00e9.dm_84.txt"), QStringLiteral("match2024-00.dm_84.txt")})
        createFile(QStringLiteral("game/etpro/demos/") + name);
    // Names that share a long start, in different letter cases, with a note.
    for (const char* name :
         {"MATCH0001-b.dm_84", "match0001-A.dm_84", "Match0001-a.dm_84", "match0001-A.dm_84.txt"})
        createFile(QStringLiteral("game/etpro/demos/shared/") + name);

    // Names are compared folded first, and a tie is settled by the letters as written. Match0001-a
    // and match0001-A fold to the same name, so their first difference decides: M comes before m,
    // although a comes after A further on. The accented names follow zz since their folded first
    // letter has a higher code than z.
    const QStringList expected = {
        "shared #1",
        "shared/Match0001-a.dm_84",
        "shared/match0001-A.dm_84 note",
        "shared/MATCH0001-b.dm_84",
        "j.dm_84",
        kelvin,
        "l.dm_84",
        "match2024-00.dm_84 note",
        "Match2024-01.dm_84",
        "match2024-01.dm_84",
        "MATCH2024-02.dm_84",
        "zz.dm_84",
        QStringLiteral("\u00c9t\u00e9.dm_84"),
        QStringLiteral("\u00e9t\u00e9.dm_84 note"),
    };
    EXPECT_EQ(linesOf(scan()), expected);
}

TEST_F(Library, LargeFolderListsInTheSameOrderAsASmallOne)
{
    // Enough demos for the large-folder sort, with names that share their first characters in
    // different letter cases, names that are not ASCII, and every third one with a note.
    const QString stems[] = {QStringLiteral("duel-2024-05-12-"),
                             QStringLiteral("Duel-2024-05-12-"),
                             QStringLiteral("match"),
                             QStringLiteral("MATCH"),
                             QStringLiteral("\u00e9t\u00e9-"),
                             QStringLiteral("\u212A")};
    // The 600 names are distinct. With i = 6k + r, the first three stems get the even number 2k
    // and the last three the odd 2k + 1, so duel and Duel share their numbers and differ in case
    // alone, while match and MATCH never meet in one number.
    QStringList names;
    for (int i = 0; i < 600; ++i)
        names << stems[i % std::size(stems)] + QString::number(i / 3) + QStringLiteral(".dm_84");
    for (qsizetype i = 0; i < names.size(); ++i) {
        createFile(QStringLiteral("game/etpro/demos/") + names[i]);
        // Here i % 3 == 0 means r is 0 or 3, so the notes go to the stems duel and MATCH, 200 in
        // all. Of a pair such as duel and Duel just one has a note, which would show a note given
        // to the wrong spelling.
        if (i % 3 == 0)
            createFile(QStringLiteral("game/etpro/demos/") + library::noteNameOf(names[i]));
    }

    QStringList expected;
    for (qsizetype i = 0; i < names.size(); ++i)
        expected << names[i] + (i % 3 == 0 ? QStringLiteral(" note") : QString());
    // The names hold no space, so the section before the first one is the file name without the "
    // note" mark, which must not take part in the order. The library's own comparison is the
    // measure here; the tests with written-out lists pin down what that comparison does.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return library::listsBefore(a.section(u' ', 0, 0), b.section(u' ', 0, 0));
    });
    EXPECT_EQ(linesOf(scan()), expected);
}

TEST_F(Library, ACopyKeepsItsNamesWhenTheOtherIsRenamed)
{
    createFile("game/etpro/demos/clan/m.dm_84");
    library::DemoLibrary edited = scan();
    const library::DemoLibrary kept = edited;
    // The entry number found here is used in both libraries below: renaming changes the name, not
    // the number.
    const qint32 demo = edited.findExact("clan/m.dm_84");
    edited.rename(demo, QStringLiteral("renamed.dm_84"));
    EXPECT_EQ(edited.relativePath(demo), "clan/renamed.dm_84");
    // The two libraries must not share a changed name: a rename that wrote through to the copy
    // would show here.
    EXPECT_EQ(kept.relativePath(demo), "clan/m.dm_84");
    EXPECT_EQ(kept.findExact("clan/m.dm_84"), demo);
}

TEST_F(Library, NoteTextIsAskedOfTheDiskOncePerScan)
{
    // Three states of a note: no file, an empty file and one with text. The first two give the
    // same answer, no text.
    createFile("game/etpro/demos/none.dm_84");
    createFile("game/etpro/demos/empty.dm_84");
    createFile("game/etpro/demos/empty.dm_84.txt");
    createFile("game/etpro/demos/clan/text.dm_84");
    createFile("game/etpro/demos/clan/text.dm_84.txt", "x");

    const library::DemoLibrary library = scan();
    const struct
    {
        const char* demo;
        bool text;
    } cases[] = {{"none.dm_84", false}, {"empty.dm_84", false}, {"clan/text.dm_84", true}};
    for (const auto& c : cases)
        EXPECT_EQ(library.hasNoteText(library.findExact(c.demo)), c.text) << c.demo;

    // A note written since then shows with the next scan.
    createFile("game/etpro/demos/empty.dm_84.txt", "written later");
    // The loop above has already asked for this note, so the answer given then must stand,
    // although the file now holds text.
    EXPECT_FALSE(library.hasNoteText(library.findExact("empty.dm_84")));
    const library::DemoLibrary again = scan();
    EXPECT_TRUE(again.hasNoteText(again.findExact("empty.dm_84")));
}

// One unusual state of the demo folder: `make` brings it about through the fixture, and `expected`
// is what linesOf then gives.
struct OddCase
{
    const char* name;
    std::function<void(Library&)> make;
    QStringList expected;
};

// GoogleTest finds this by the argument's type and names the case with it in messages, where it
// would otherwise print the bytes of the struct.
void PrintTo(const OddCase& c, std::ostream* out)
{
    *out << c.name;
}

class OddFolders : public Library, public ::testing::WithParamInterface<OddCase>
{
};

TEST_P(OddFolders, AreShownAsTheUserExpects)
{
    // SetUp has already made an empty demo folder by now. A case that wants none, or something
    // else in its place, has to remove it first.
    GetParam().make(*this);
    EXPECT_EQ(linesOf(scan()), GetParam().expected);
}

// The desktop's trash at the top of a mount carries the user's id in its name: .Trash-1000 for
// user 1000.
const QString OwnTrash = QStringLiteral(".Trash-%1").arg(::getuid());

// The last argument turns the case name into the test's name, so case names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Scan, OddFolders,
    ::testing::Values(
        OddCase{"MissingDemoFolder",
                [](Library& world) { QDir(world.demoDir()).removeRecursively(); },
                {}},
        OddCase{"DemoFolderIsAFile",
                [](Library& world) {
                    // The folder has to go before a file can take its path.
                    QDir(world.demoDir()).removeRecursively();
                    world.createFile(world.demoDir());
                },
                {}},
        // Each way back to a folder being listed would never end: shown empty instead.
        OddCase{"LinksToAnAncestor",
                [](Library& world) {
                    // Creates the folder "a" as well, in which both links are then laid. "a/self"
                    // leads to "a" and "a/up" to the demo folder, both still being listed when the
                    // scan meets the links.
                    world.createFile("game/etpro/demos/a/b.dm_84");
                    world.link(world.demoDir(), "a/up");
                    world.link(world.demoDir() + "/a", "a/self");
                },
                {"a #1", "a/self #2 empty unlisted", "a/up #3 empty unlisted", "a/b.dm_84"}},
        OddCase{"LinksOutside",
                [](Library& world) {
                    // A link to a folder is followed and its demos are listed under the link's
                    // name. A link to a file is judged by its own name alone: dangling.dm_84 leads
                    // nowhere and is listed all the same.
                    world.createFile("elsewhere/e.dm_84");
                    world.link(world.absolute("elsewhere"), "outside");
                    world.link(world.absolute("elsewhere/e.dm_84"), "linked.dm_84");
                    world.link(world.absolute("nowhere"), "dangling.dm_84");
                },
                {"outside #1", "outside/e.dm_84", "dangling.dm_84", "linked.dm_84"}},
        OddCase{"LinkToTheKernelsFiles",
                [](Library& world) { world.link("/proc", "proc"); },
                {"proc #1 empty unlisted"}},
        // Only the trash at the top of a mount is the desktop's; anywhere else it is a folder.
        OddCase{"TrashNotAtTheTopOfAMount",
                [](Library& world) {
                    // The demo folder lies within a mount, not at its top, so both trash names are
                    // listed and numbered like other folders.
                    world.createFile("game/etpro/demos/" + OwnTrash + "/t.dm_84");
                    world.createFile("game/etpro/demos/.Trash/u.dm_84");
                },
                {".Trash #1", ".Trash/u.dm_84", OwnTrash + " #2", OwnTrash + "/t.dm_84"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Library, UnreadableFolderIsShownEmpty)
{
    // The permissions taken away below would not stop the superuser, and the folder would be
    // listed in full.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every folder";
    createFile("game/etpro/demos/locked/a.dm_84");
    createFile("game/etpro/demos/b.dm_84");
    QFile::setPermissions(demoDir() + "/locked", {});
    const library::DemoLibrary library = scan();
    // Given back before anything is checked, so that the folder can be cleared away whatever the
    // outcome. The library scanned in between is already complete and does not need the disk for
    // linesOf.
    QFile::setPermissions(demoDir() + "/locked",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(linesOf(library), (QStringList{"locked #1 empty unlisted", "b.dm_84"}));
}

TEST_F(Library, EachFolderIsEnteredOnceHoweverManyLinksLeadToIt)
{
    // 2^18 ways lead to the last folder; every second way into a folder shows it empty.
    const int levels = 18;
    makeLinkLadder(demoDir(), absolute("ladder"), levels);
    const library::DemoLibrary library = scan();

    // Two folder entries for each of the 18 levels, "a" and "b", and the one demo at the end: 37
    // entries. Listing a folder again for the second way would double the count at each level.
    ASSERT_EQ(library.size(), 2 * levels + 1);
    // The first way, "a" taken 18 times, must lead down to the demo.
    EXPECT_GE(library.findExact(QStringLiteral("a/").repeated(levels) + "x.dm_84"), 0);
    EXPECT_EQ(countOf(library, library::LibraryEntry::Kind::Demo), 1);
    for (qint32 entry = 0; entry < library.size(); ++entry) {
        const library::LibraryEntry& item = library.at(entry);
        if (item.kind == library::LibraryEntry::Kind::Demo)
            continue;
        // "a" comes before "b" in name order and its subtree is listed first, so the folder both
        // lead to has been entered by the time the scan meets "b".
        const bool secondWay = library.name(entry) == "b";
        EXPECT_EQ(item.unlisted, secondWay) << library.relativePath(entry).toStdString();
        EXPECT_EQ(item.hasContent, !secondWay) << library.relativePath(entry).toStdString();
    }
}

TEST_F(Library, TrashAtTheTopOfAMountIsNotListed)
{
    // A tmpfs of a private mount namespace, seen through the root of the process holding it.
    const QString mountPoint = createDir("mount");
    QProcess holder;
    // With a user namespace of its own the process may mount without being the superuser. In the
    // script $1 is the mount point and $2 the trash name; the "sh" before them is $0. The final
    // read keeps the shell, and with it the mount, alive until its input is closed.
    holder.start("unshare",
                 {"--mount", "--map-root-user", "--propagation", "private", "sh", "-c",
                  R"(mount -t tmpfs krellix "$1" && mkdir "$1/$2" "$1/.Trash" "$1/kept" &&
                     : > "$1/$2/t.dm_84" && : > "$1/.Trash/u.dm_84" && : > "$1/kept/k.dm_84" &&
                     echo ready && read line)",
                  "sh", mountPoint, OwnTrash});
    if (!holder.waitForReadyRead(10000) || !holder.readAllStandardOutput().startsWith("ready"))
        GTEST_SKIP() << "no tmpfs can be mounted here: "
                     << holder.readAllStandardError().toStdString();

    // The tmpfs is mounted in the holder's namespace alone. At mountPoint itself this process
    // would see the empty folder, so the path goes through /proc/<pid>/root.
    const QString seen = QStringLiteral("/proc/%1/root%2").arg(holder.processId()).arg(mountPoint);
    // Both trash folders are left out before folders are numbered: "kept" is #1.
    EXPECT_EQ(linesOf(library::DemoLibrary::scan(seen)), (QStringList{"kept #1", "kept/k.dm_84"}));
    // Ends the script's read, so the shell exits and the mount goes with its namespace.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(10000));
}

// One change to the library, made right after the scan before; how many folders the next
// scan takes over (unchanged, or amended by the names that changed), and how many demos it
// does not (their details are read again).
struct LibraryChange
{
    const char* what;
    // Changes add up: each works on the folder as the changes before it left it.
    std::function<void(Library&)> make;
    // The demo folder itself counts too. At the start there are five: the demo folder, alpha,
    // alpha/inner, beta and gamma.
    int foldersTakenOver;
    int demosNotTakenOver;
};

// The demos of a rescan that it did not take over from `earlier`; those it did must have the
// same names there (a folder moved keeps what it holds).
int demosNotTakenOver(const library::DemoLibrary& rescanned, const library::DemoLibrary& earlier)
{
    // Entry numbers of an earlier library mean something only for the library that was really
    // scanned from, so this is checked before they are used.
    EXPECT_TRUE(rescanned.wasScannedFrom(earlier));
    int count = 0;
    for (qint32 entry = 0; entry < rescanned.size(); ++entry) {
        // Negative for an entry that was not taken over. Folders among those are passed by, since
        // only demos have details to read again.
        const qint32 before = rescanned.earlierEntryOf(entry);
        if (before >= 0)
            EXPECT_EQ(earlier.name(before).toStdString(), rescanned.name(entry).toStdString());
        else if (rescanned.at(entry).kind == library::LibraryEntry::Kind::Demo)
            ++count;
    }
    return count;
}

TEST_F(Library, RescanReadsOnlyTheFoldersThatChangedAsAWhole)
{
    if (!listingsCanBeTakenOver())
        GTEST_SKIP() << "listings are taken over on ext4, XFS and tmpfs only";
    createFile("game/etpro/demos/alpha/a.dm_84");
    createFile("game/etpro/demos/alpha/a.dm_84.txt", "note");
    createFile("game/etpro/demos/alpha/inner/i.dm_84");
    createFile("game/etpro/demos/beta/b.dm_84");
    createDir("game/etpro/demos/gamma");
    createFile("game/etpro/demos/top.dm_84");
    createFile("game/etpro/demos/top.dm_84.txt");
    createFile("game/etpro/demos/zz.dm_84");
    createFile("far/f.dm_84");
    const auto renamed = [](Library& world, const QString& from, const QString& to) {
        ASSERT_TRUE(QFile::rename(world.demoDir() + from, world.demoDir() + to))
            << from.toStdString();
    };
    const auto removed = [](Library& world, const QString& path) {
        ASSERT_TRUE(QFile::remove(world.demoDir() + path)) << path.toStdString();
    };
    // The order matters, as later cases use what earlier ones made: "a demo removed" takes away
    // the a0.dm_84 added in the second case. Once beta holds a link it is read again each time, so
    // its b.dm_84 is part of the later counts. After "a link added" there are seven folders; beta
    // and the new beta/far are not taken over, which leaves 5, and b.dm_84 and f.dm_84 make the 2
    // demos.
    const LibraryChange changes[] = {
        {"nothing", [](Library&) {}, 5, 0},
        {"a demo added", [](Library& w) { w.createFile("game/etpro/demos/beta/a0.dm_84"); }, 5, 1},
        {"a note removed", [&](Library& w) { removed(w, "/alpha/a.dm_84.txt"); }, 5, 0},
        {"a note added", [](Library& w) { w.createFile("game/etpro/demos/beta/b.dm_84.txt"); }, 5,
         0},
        {"a demo renamed with its note",
         [&](Library& w) {
             // The demo under its new name is the one demo not taken over. The demo folder is
             // amended by the changed names and still counts among the 5.
             renamed(w, "/top.dm_84", "/a.dm_84");
             renamed(w, "/top.dm_84.txt", "/a.dm_84.txt");
         },
         5, 1},
        {"a demo removed", [&](Library& w) { removed(w, "/beta/a0.dm_84"); }, 5, 0},
        {"a file that is no demo added",
         [](Library& w) { w.createFile("game/etpro/demos/gamma/readme.md"); }, 5, 0},
        {"a folder added", [](Library& w) { w.createFile("game/etpro/demos/gamma/sub/s.dm_84"); },
         5, 1},
        // Moved, the folder is read again under its new name; what it holds is not.
        {"a folder renamed", [&](Library& w) { renamed(w, "/alpha", "/Alpha2"); }, 5, 1},
        // A link's target may change unreported: the folder holding one is always read.
        {"a link added", [](Library& w) { w.link(w.absolute("far"), "beta/far"); }, 5, 2},
        {"the link's target changed", [](Library& w) { w.createFile("far/g.dm_84"); }, 6, 2},
        {"a folder's access changed",
         [](Library& w) {
             ASSERT_TRUE(QFile::setPermissions(w.demoDir() + "/gamma",
                                               QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadGroup));
         },
         5, 1},
        {"many demos added",
         [](Library& w) {
             // So many new names have the folder read as a whole. Not taken over are the 100 new
             // demos, s.dm_84 beside them and b.dm_84 in beta: 102. Of the seven folders, sub and
             // beta are read again, which leaves 5.
             for (int i = 0; i < 100; ++i)
                 w.createFile(QStringLiteral("game/etpro/demos/gamma/sub/m%1.dm_84").arg(i));
         },
         5, 102},
        {"a demo written to",
         [](Library& w) {
             // No name changes, so the demo folder is still taken over and six of the seven
             // folders are. The demo written to must lose its old details all the same: zz.dm_84
             // and beta's b.dm_84 make the 2.
             QFile demo(w.demoDir() + "/zz.dm_84");
             ASSERT_TRUE(demo.open(QIODevice::Append));
             ASSERT_EQ(demo.write("more"), 4);
         },
         6, 2},
    };
    const library::DemoLibrary none;
    // The empty library gives this first scan nothing to take over; its result is what the first
    // change is measured against.
    library::DemoLibrary earlier = library::DemoLibrary::scan(demoDir(), {}, &none);
    for (const LibraryChange& change : changes) {
        SCOPED_TRACE(change.what);
        change.make(*this);
        const library::DemoLibrary rescanned = library::DemoLibrary::scan(demoDir(), {}, &earlier);
        // Taking over may save reading but must not change the result, so the rescan has to equal
        // a scan from scratch.
        EXPECT_EQ(linesOf(rescanned), linesOf(scan()));
        EXPECT_EQ(rescanned.foldersTakenOver(), change.foldersTakenOver);
        EXPECT_EQ(demosNotTakenOver(rescanned, earlier), change.demosNotTakenOver);
        // Replaced only after the checks, which still look names up in the old one. The next
        // rescan must start from the newest library, since this one has now been scanned from.
        earlier = rescanned;
    }
}

// A recording the game is writing, a download still coming in: no demo until closed, whatever
// else changes in their folders meanwhile, in a listing taken over or read anew.
TEST_F(Library, AFileStillBeingWrittenIsListedOnceItIsClosed)
{
    createFile("game/etpro/demos/old.dm_84");
    createFile("game/etpro/demos/cup/final.dm_84");
    const auto scanFrom = [this](const library::DemoLibrary* earlier) {
        return library::DemoLibrary::scan(demoDir(), {}, earlier, library::FolderWatching::Always);
    };
    const library::DemoLibrary first = scanFrom(nullptr);
    // Started after the first scan, so that the file appears between two scans and the second
    // learns of it as a change.
    SecondWriter game(demoDir() + "/recording.dm_84");
    ASSERT_TRUE(game.started() && game.write("first part"));
    SecondWriter download(demoDir() + "/cup/download.dm_84");
    ASSERT_TRUE(download.started() && download.write("part"));
    // A few names changed beside the first, many beside the second; a file made by a link,
    // which nobody opens.
    createFile("game/etpro/demos/copied.dm_84");
    // A hard link, unlike the fixture's symbolic one: a new name for a finished file, which is
    // never opened or closed under it. Waiting for a close would keep it out of the list for good.
    ASSERT_EQ(::link(QFile::encodeName(demoDir() + "/old.dm_84").constData(),
                     QFile::encodeName(demoDir() + "/linked.dm_84").constData()),
              0);
    // Seventy names are enough for "cup" to be read anew, where the open download is found among
    // the finished files. The few changes in the demo folder are applied to its old listing
    // instead, so both ways are tried with a file still open.
    for (int i = 0; i < 70; ++i)
        createFile(QStringLiteral("game/etpro/demos/cup/m%1.dm_84").arg(i));

    const library::DemoLibrary during = scanFrom(&first);
    if (listingsCanBeTakenOver()) {
        EXPECT_EQ(during.foldersTakenOver(), 1); // the demo folder; "cup" is read anew
    }
    for (const char* path : {"copied.dm_84", "linked.dm_84", "cup/m69.dm_84"})
        EXPECT_GE(during.findExact(QString::fromLatin1(path)), 0) << path;
    // findExact gives -1 for a path the library does not hold.
    EXPECT_EQ(during.findExact("recording.dm_84"), -1);
    EXPECT_EQ(during.findExact("cup/download.dm_84"), -1);
    // Written to again, still not.
    ASSERT_TRUE(game.write("second part"));
    // Scanned from a library that already left the file out: that it is still open must carry over
    // from one scan to the next.
    const library::DemoLibrary later = scanFrom(&during);
    EXPECT_EQ(later.findExact("recording.dm_84"), -1);

    ASSERT_TRUE(game.finish());
    ASSERT_TRUE(download.finish());
    const library::DemoLibrary closed = scanFrom(&later);
    EXPECT_GE(closed.findExact("recording.dm_84"), 0);
    EXPECT_GE(closed.findExact("cup/download.dm_84"), 0);
    // With both writers finished, the chain of rescans and a scan from scratch must agree again.
    EXPECT_EQ(linesOf(closed), linesOf(scan()));
}

TEST_F(Library, LibrariesRenamedInOrScannedFromAlreadyGiveNothingToTakeOver)
{
    if (!listingsCanBeTakenOver())
        GTEST_SKIP() << "listings are taken over on ext4, XFS and tmpfs only";
    createFile("game/etpro/demos/alpha/a.dm_84");
    const library::DemoLibrary none;
    const library::DemoLibrary first = library::DemoLibrary::scan(demoDir(), {}, &none);
    library::DemoLibrary again = library::DemoLibrary::scan(demoDir(), {}, &first);
    // The two are the demo folder and alpha.
    EXPECT_EQ(again.foldersTakenOver(), 2);
    // The first scan's reports went with the second.
    EXPECT_EQ(library::DemoLibrary::scan(demoDir(), {}, &first).foldersTakenOver(), 0);

    // Renames the entry in the library alone; the file on disk is still a.dm_84. The library's
    // names no longer match the disk, so the next scan must take nothing from it and shows a.dm_84
    // again.
    again.rename(again.findExact("alpha/a.dm_84"), QStringLiteral("edited.dm_84"));
    const library::DemoLibrary afterEdit = library::DemoLibrary::scan(demoDir(), {}, &again);
    EXPECT_EQ(afterEdit.foldersTakenOver(), 0);
    EXPECT_EQ(linesOf(afterEdit), linesOf(scan()));
}

TEST_F(Library, CancelledScanKeepsWhatItFound)
{
    const int folders = 40;
    // Two digits with a leading zero, so that name order is number order; without it f10 would be
    // listed before f2.
    for (int i = 0; i < folders; ++i)
        createFile(QStringLiteral("game/etpro/demos/f%1/d.dm_84").arg(i, 2, 10, QChar('0')));
    createFile("game/etpro/demos/top.dm_84");

    // Stays -1 if the scan never reports, which the assertion on foldersTold below would catch.
    int foldersTold = -1;
    int demosTold = -1;
    const library::DemoLibrary library =
        library::DemoLibrary::scan(demoDir(), [&](int foldersSoFar, int demos) {
            foldersTold = foldersSoFar;
            demosTold = demos;
            // Stops the scan at its first report, so both numbers hold what had been found at that
            // moment.
            return false;
        });

    EXPECT_TRUE(library.cancelled());
    ASSERT_GT(foldersTold, 0) << "the scan never told its progress";
    // The scan must have stopped midway: with all 40 folders told, the lines below would prove
    // nothing about a cancelled scan.
    ASSERT_LT(foldersTold, folders);
    // The folders found until then, whole, and the demos of every folder already listed.
    QStringList expected;
    // How many folders were found depends on when the scan reports, so the expected lines are
    // built from the number told. Folder f00 is #1, hence i + 1.
    for (int i = 0; i < foldersTold; ++i) {
        const QString folder = QStringLiteral("f%1").arg(i, 2, 10, QChar('0'));
        expected << QStringLiteral("%1 #%2").arg(folder).arg(i + 1) << folder + "/d.dm_84";
    }
    // The demo folder was listed before its subfolders were entered, so its own demo is there even
    // when most of them are not.
    expected << "top.dm_84";
    EXPECT_EQ(linesOf(library), expected);
    EXPECT_EQ(countOf(library, library::LibraryEntry::Kind::Demo), demosTold);

    // A callback that returns true lets the scan go on to the end.
    const library::DemoLibrary whole =
        library::DemoLibrary::scan(demoDir(), [](int, int) { return true; });
    EXPECT_FALSE(whole.cancelled());
    EXPECT_EQ(countOf(whole, library::LibraryEntry::Kind::Folder), folders);
}

struct FindCase
{
    const char* name;
    // The path as it is asked for, relative to the demo folder.
    const char* target;
    const char* found; // empty: none is
};

void PrintTo(const FindCase& c, std::ostream* out)
{
    *out << c.name << " \"" << c.target << '"';
}

// Two demos of one name but the last characters, a folder beside a demo of its name, and two
// folders whose names differ only in case.
class Lookup : public Library
{
protected:
    void SetUp() override
    {
        Library::SetUp();
        for (const char* path :
             {"clan/week1/match1.dm_84", "clan/m.dm_83", "clan/m.dm_84", "m/inner.dm_84", "m.dm_84",
              "Team/a.dm_84", "team/b.dm_84", "\u00c9t\u00e9/\u00c7a.dm_84"})
            createFile(QStringLiteral("game/etpro/demos/") + path);
        // Scanned last: the library shows the disk as it was at the scan, and files made after it
        // would be missing.
        library = scan();
    }

    QString pathOf(qint32 entry) const
    {
        // A null QString compares equal to "", which is how the cases write that nothing is found.
        return entry < 0 ? QString() : library.relativePath(entry);
    }

    // Shares its name with the namespace. Before "::" just namespaces and types are looked up, so
    // library::DemoLibrary still works inside the class.
    library::DemoLibrary library;
};

class Find : public Lookup, public ::testing::WithParamInterface<FindCase>
{
};

// The rule the cases spell out: letter case does not count, and a demo's extension may be left out
// whole but not in part. "clan/m" finds m.dm_83, the first of two demos; "clan/m.dm_8" finds
// nothing. Folders come before demos in scan order, so "m" is the folder and not m.dm_84.
TEST_P(Find, FindsTheFirstEntryInScanOrderByTheSelectionRule)
{
    EXPECT_EQ(pathOf(library.find(GetParam().target)), GetParam().found);
}

// "team/b" shows that the search may not settle on the first folder that matches: Team comes first
// but holds no such demo, so the lookup has to go on to team.
INSTANTIATE_TEST_SUITE_P(
    Rules, Find,
    ::testing::Values(
        FindCase{"Exact", "clan/week1/match1.dm_84", "clan/week1/match1.dm_84"},
        FindCase{"AnyCase", "CLAN/Week1/MATCH1.DM_84", "clan/week1/match1.dm_84"},
        FindCase{"WithoutTheTwoLastCharacters", "clan/week1/Match1", "clan/week1/match1.dm_84"},
        FindCase{"FirstOfTwoDemos", "clan/m", "clan/m.dm_83"},
        FindCase{"FolderBeforeDemo", "m", "m"},
        FindCase{"AFolderInside", "clan/week1", "clan/week1"},
        FindCase{"SecondFolderInAnotherCase", "team/b", "team/b.dm_84"},
        FindCase{"FirstFolderInAnotherCase", "TEAM/a.dm_84", "Team/a.dm_84"},
        FindCase{"NotAsciiInAnyCase", "\u00e9T\u00c9/\u00c7A", "\u00c9t\u00e9/\u00c7a.dm_84"},
        FindCase{"Missing", "gone.dm_84", ""}, FindCase{"OneCharacterShort", "clan/m.dm_8", ""},
        FindCase{"StartOfAFolderName", "clan/WEEK", ""},
        FindCase{"NameWithMore", "clan/m.dm_84x", ""},
        FindCase{"ThroughADemo", "m.dm_84/inner.dm_84", ""},
        FindCase{"TrailingSeparator", "clan/", ""}, FindCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing of find's leniency applies: another letter case or a missing extension gives no entry.
// "Team/b.dm_84" is not found either, although team, in lower case, holds that demo.
TEST_F(Lookup, FindExactTakesThePathLetterForLetter)
{
    const struct
    {
        const char* target;
        const char* found;
    } cases[] = {
        {"clan/m.dm_84", "clan/m.dm_84"},
        {"team/b.dm_84", "team/b.dm_84"},
        {"Team/a.dm_84", "Team/a.dm_84"},
        {"CLAN/m.dm_84", ""},
        {"clan/m", ""},
        {"Team/b.dm_84", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathOf(library.findExact(c.target)), c.found) << c.target;
}

TEST_F(Lookup, NoteLiesBesideItsDemoWhetherItExistsOrNot)
{
    // No note was created for either demo, so the path comes from the demo's name: ".txt" is added
    // to the whole name, extension included.
    EXPECT_EQ(library.notePath(library.findExact("m.dm_84")), demoDir() + "/m.dm_84.txt");
    EXPECT_EQ(library.notePath(library.findExact("clan/week1/match1.dm_84")),
              demoDir() + "/clan/week1/match1.dm_84.txt");
}

struct DemoFolderCase
{
    const char* name;
    QStringList folders;
    QStringList files;
    // The name expected inside the mod's folder.
    const char* found;
};

void PrintTo(const DemoFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class DemoFolder : public Library, public ::testing::WithParamInterface<DemoFolderCase>
{
};

// The function gives a path in any event: with no such folder it names "demos" in lower case,
// whether or not that exists.
TEST_P(DemoFolder, IsTheModsFolderNamedDemosInAnyCase)
{
    const QString mod = createDir("mod");
    for (const QString& folder : GetParam().folders)
        createDir("mod/" + folder);
    for (const QString& file : GetParam().files)
        createFile("mod/" + file);
    EXPECT_EQ(library::demoFolderOf(mod), mod + u'/' + GetParam().found);
}

// "demos" as a folder wins over other spellings. Among the others the first by character code is
// taken, DEMOS before Demos since E comes before e. A file named demos does not count and leaves
// the choice to the folder Demos.
INSTANTIATE_TEST_SUITE_P(
    Names, DemoFolder,
    ::testing::Values(DemoFolderCase{"AsTheGameWritesIt", {"demos"}, {}, "demos"},
                      DemoFolderCase{"CapitalOnly", {"Demos"}, {}, "Demos"},
                      DemoFolderCase{"None", {}, {}, "demos"},
                      DemoFolderCase{"GamesSpellingWins", {"Demos", "demos", "DEMOS"}, {}, "demos"},
                      DemoFolderCase{"FirstOfOtherSpellings", {"Demos", "DEMOS"}, {}, "DEMOS"},
                      DemoFolderCase{"FileIsNoFolder", {"Demos"}, {"demos"}, "Demos"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MountTable, TellsTheKernelsFileSystemsAndWhatIsMountedInsideAFolder)
{
    // Lines in the format of /proc/self/mountinfo: the third field is the device as major:minor,
    // the fifth the mount point, and the file system's type follows the lone dash. A space in a
    // mount point is written as the octal escape \040.
    const library::MountTable table = library::MountTable::fromMountInfo(
        "22 28 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
        "28 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,errors=remount-ro\n"
        "40 28 0:35 / /media/usb\\040stick rw,relatime shared:20 - vfat /dev/sdb1 rw\n");
    EXPECT_TRUE(table.isKernelFileSystem(makedev(0, 21)));
    EXPECT_FALSE(table.isKernelFileSystem(makedev(254, 1)));

    // "Inside" means strictly below the folder, in whole path parts. "/media/usb" is merely the
    // start of the name "usb stick" and holds no mount; "/media/usb stick" is the mount point
    // itself and has none below it.
    const struct
    {
        const char* folder;
        bool mountInside;
    } cases[] = {{"/", true},
                 {"/media", true},
                 {"/media/", true},
                 {"/media/usb", false},
                 {"/media/usb stick", false},
                 {"/home", false}};
    for (const auto& c : cases)
        EXPECT_EQ(table.hasMountInside(c.folder), c.mountInside) << c.folder;
    // With an empty table nothing is known about mounts, so the answer is the cautious one: there
    // may be one inside.
    EXPECT_TRUE(library::MountTable::fromMountInfo("").hasMountInside("/home"));

    // The same question put to the running system's table, with the device number that stat gives
    // for the real /proc.
    struct stat proc;
    ASSERT_EQ(::stat("/proc", &proc), 0);
    EXPECT_TRUE(library::MountTable::mounted().isKernelFileSystem(proc.st_dev));
}

TEST_F(Library, FolderMountedInsideItselfIsEnteredOnce)
{
    createFile("game/etpro/demos/d.dm_84");
    const QByteArray folder = QFile::encodeName(demoDir());
    const QByteArray inside = QFile::encodeName(createDir("game/etpro/demos/again"));
    // The mount lives in a mount namespace of a thread's own and ends with the thread.
    QStringList lines;
    // The errno of the step that failed, carried out of the thread, because GTEST_SKIP inside the
    // lambda would leave just the lambda.
    int failure = 0;
    std::thread([&] {
        // The order counts. First the thread gets a mount namespace of its own, then its mounts
        // are made private so that none spreads to the rest of the system, and only then is the
        // demo folder bound inside itself. The first failure stops the chain and leaves its errno.
        // The scan has to run in this thread too, as no other sees the mount.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.constData(), inside.constData(), nullptr, MS_BIND, nullptr) != 0)
            failure = errno;
        else
            lines = linesOf(scan());
    }).join();
    if (failure != 0)
        GTEST_SKIP() << "no folder can be mounted here: " << std::strerror(failure);
    // "again" is the demo folder once more, which is still being listed, so it is shown empty
    // instead of being entered without end.
    EXPECT_EQ(lines, (QStringList{"again #1 empty unlisted", "d.dm_84"}));
}

} // namespace
} // namespace krellix::test
