#include "sys/detachedstart.h"
#include "sys/startedgames.h"
#include "tests/fixture.h"

#include <QFile>
#include <QTest>

#include <signal.h>
#include <unistd.h>

namespace krellix::test {
namespace {

class StartedGamesRecord : public TempWorld
{
protected:
    QString record() const { return absolute("runtime/games"); }
};

// A game counts as playing for as long as its process runs, whichever Krellix asks; once it
// ended it is forgotten, and the record with it.
TEST_F(StartedGamesRecord, AGamePlaysWhileItsProcessRuns)
{
    const DetachedStart game = StartDetached("/bin/sleep", {"30"}, {});
    ASSERT_NE(game.pid, 0) << std::strerror(game.error);
    EXPECT_FALSE(StartedGames(record()).anyPlaying());
    ASSERT_TRUE(StartedGames(record()).add(game.pid));
    EXPECT_TRUE(StartedGames(record()).anyPlaying());
    EXPECT_TRUE(QFile::exists(record()));

    ASSERT_EQ(::kill(game.pid, SIGKILL), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !StartedGames(record()).anyPlaying(); }));
    EXPECT_FALSE(QFile::exists(record()));
}

// Process ids are given again: a record names a game by the boot and the moment its process
// started too, and a process of the same id that started at another moment, or in another
// boot, is not that game. Lines that say nothing are passed over.
TEST_F(StartedGamesRecord, AnotherProcessUnderTheGamesIdIsNotTheGame)
{
    const StartedGames games(record());
    ASSERT_TRUE(games.add(::getpid()));
    ASSERT_TRUE(games.anyPlaying());
    const QList<QByteArray> recorded = readFile(record()).trimmed().split(' ');
    ASSERT_EQ(recorded.size(), 3);
    const QByteArray laterStart = QByteArray::number(recorded[2].toLongLong() + 1);
    const QByteArray others[] = {
        recorded[0] + ' ' + recorded[1] + ' ' + laterStart,
        "0123-another-boot " + recorded[1] + ' ' + recorded[2],
        "garbage",
        "",
    };
    for (const QByteArray& other : others) {
        SCOPED_TRACE(other.toStdString());
        createFile(record(), "\n" + other + "\nnot a line\n");
        EXPECT_FALSE(games.anyPlaying());
        EXPECT_FALSE(QFile::exists(record()));
    }
}

} // namespace
} // namespace krellix::test
