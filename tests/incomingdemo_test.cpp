#include "core/library/demolibrary.h"
#include "core/library/freename.h"
#include "core/library/incomingdemo.h"
#include "tests/fixture.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <utility>

namespace krellix::test {
namespace {

class IncomingDemo : public TempWorld
{
};

TEST_F(IncomingDemo, LiesInTheDemoFolderOnlyInsideIt)
{
    createFile(demoDir() + "/cup/final.dm_84");
    createFile(modDir() + "/demos-old/final.dm_84");
    ASSERT_TRUE(QFile::link(demoDir(), absolute("link-to-demos")));
    ASSERT_TRUE(QFile::link(demoDir() + "/cup", absolute("game/etpro/demos/also-cup")));
    const struct
    {
        QString path;
        const char* inside;
    } cases[] = {
        {demoDir() + "/cup/final.dm_84", "cup/final.dm_84"},
        {absolute("link-to-demos/cup/final.dm_84"), "cup/final.dm_84"},
        // As the tree names it: through the link inside the folder.
        {demoDir() + "/also-cup/final.dm_84", "also-cup/final.dm_84"},
        // A folder whose name begins with the demo folder's is not inside it.
        {modDir() + "/demos-old/final.dm_84", ""},
        {demoDir() + "/../demos-old/final.dm_84", ""},
        {absolute("downloads/final.dm_84"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library::pathInDemoFolder(demoDir(), c.path), QString::fromLatin1(c.inside))
            << c.path.toStdString();
}

// Found by its bytes wherever it lies, under any name; a demo of its size is no match while
// one byte differs, however far into the file.
TEST_F(IncomingDemo, TheSameBytesAreFoundAnywhereInTheLibrary)
{
    QByteArray bytes(600 * 1024, 'x');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    const auto differingAt = [&](qsizetype at) {
        QByteArray other = bytes;
        other[at] = char(other[at] ^ 1);
        return other;
    };
    const QString download = createFile("downloads/match.dm_84", bytes);
    const struct
    {
        const char* what;
        QList<std::pair<QString, QByteArray>> demos; // relative to the demo folder
        const char* found;                           // empty: none
    } cases[] = {
        {"renamed in a folder",
         {{"cup/a.dm_84", differingAt(0)}, {"cup/final/renamed.dm_84", bytes}},
         "cup/final/renamed.dm_84"},
        {"in the demo folder itself", {{"match (2).dm_84", bytes}}, "match (2).dm_84"},
        {"the same size, the first byte differs", {{"a.dm_84", differingAt(0)}}, ""},
        {"the same size, the last byte differs", {{"a.dm_84", differingAt(bytes.size() - 1)}}, ""},
        {"shorter", {{"a.dm_84", bytes.chopped(1)}}, ""},
        {"a note with the bytes", {{"a.dm_84.txt", bytes}, {"a.dm_84", "demo"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(demoDir()).removeRecursively());
        createDir(demoDir());
        for (const auto& [name, content] : c.demos)
            createFile(demoDir() + u'/' + name, content);
        const library::DemoLibrary library = library::DemoLibrary::scan(demoDir());
        const qint32 found = library::sameDemoIn(library, download);
        EXPECT_EQ(found < 0 ? QString() : library.relativePath(found), QLatin1String(c.found));
    }
    // Another name of the same file, a link or a hard link.
    ASSERT_TRUE(QFile::link(download, demoDir() + "/linked.dm_84"));
    ASSERT_EQ(::link(QFile::encodeName(download), QFile::encodeName(demoDir() + "/hard.dm_84")), 0);
    const library::DemoLibrary library = library::DemoLibrary::scan(demoDir());
    const qint32 found = library::sameDemoIn(library, download);
    ASSERT_GE(found, 0);
    EXPECT_TRUE(library.relativePath(found) == "linked.dm_84" ||
                library.relativePath(found) == "hard.dm_84");
    EXPECT_EQ(library::sameDemoIn(library, absolute("downloads/gone.dm_84")), -1);
}

TEST_F(IncomingDemo, TakesAFreeNameBesideTheTakenOnes)
{
    const QString folder = createDir("demos");
    EXPECT_EQ(library::freeNameIn(folder, "final.dm_84"), "final.dm_84");
    createFile("demos/final.dm_84");
    createDir("demos/final (2).dm_84"); // a folder takes the name too
    EXPECT_EQ(library::freeNameIn(folder, "final.dm_84"), "final (3).dm_84");
    createFile("demos/notes");
    EXPECT_EQ(library::freeNameIn(folder, "notes"), "notes (2)");
}

} // namespace
} // namespace krellix::test
