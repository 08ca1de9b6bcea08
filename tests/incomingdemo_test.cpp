#include "core/library/freename.h"
#include "core/library/incomingdemo.h"
#include "tests/fixture.h"

#include <QFile>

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
