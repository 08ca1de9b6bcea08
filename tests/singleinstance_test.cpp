/*
 * Checks that a user can run one Krellix at a time and that a second start can hand its words to
 * the running one. SingleInstance stands for the lock and InstanceChannel for the socket, and both
 * choose their place from the environment, which the fixture points into the test's own folder.
 * Most tests put something in the way at that place first, then let one object succeed and a
 * second one fail. The first object has to stay alive meanwhile, since its lifetime plays the part
 * of the running program.
 */
#include "sys/instancechannel.h"
#include "sys/singleinstance.h"
#include "tests/fixture.h"
#include "tests/readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krellix::test {
namespace {

constexpr uid_t SomeoneElse = 65534; // nobody

// A per-test shared temporary folder and config folder besides the fixture's runtime folder.
class SingleInstanceLock : public TempWorld
{
protected:
    void SetUp() override
    {
        // The base class goes first, as createDir() and absolute() work in the folder it sets up.
        TempWorld::SetUp();
        savedTmpDir_ = qgetenv("TMPDIR");
        savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("TMPDIR", createDir("shared").toUtf8());
        // The config folder is named but not made. The read-only test below expects the lock to
        // turn up inside it, so it has to be made on demand.
        qputenv("XDG_CONFIG_HOME", absolute("config").toUtf8());
        createDir("elsewhere");
    }

    void TearDown() override
    {
        qputenv("TMPDIR", savedTmpDir_);
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        TempWorld::TearDown();
    }

    // The entry carries the effective user id: for user 1000 it is shared/krellix-1000.
    QString sharedFolderEntry() const
    {
        return absolute(QStringLiteral("shared/krellix-%1").arg(::geteuid()));
    }

private:
    QByteArray savedTmpDir_, savedConfigHome_;
};

TEST_F(SingleInstanceLock, PlantedLinksAreNotFollowed)
{
    struct Case
    {
        const char* what;
        bool runtimeDir;
        bool linkTheSharedFolder; // else the lock file itself
    };
    const Case cases[] = {
        {"lock file in the runtime folder", true, false},
        {"lock file in the shared temporary folder", false, false},
        {"private folder in the shared temporary folder", false, true},
    };
    // The environment is set anew for each case and before lockPath() is asked, because the answer
    // depends on XDG_RUNTIME_DIR.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.runtimeDir)
            qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString target = absolute("elsewhere/target");
        const QString link =
            c.linkTheSharedFolder ? sharedFolderEntry() : SingleInstance::lockPath();
        ASSERT_FALSE(link.isEmpty());
        // The link dangles on purpose: its target does not exist. Creating a lock file through it
        // would make the target appear, which is what the check after acquire() looks for.
        ASSERT_TRUE(QFile::link(target, link));

        SingleInstance first;
        EXPECT_TRUE(first.acquire());
        EXPECT_FALSE(QFileInfo::exists(target)) << "the link was followed";
        // The first instance is still in scope and holds its lock. This shows that the link was
        // not merely avoided by running without a lock.
        SingleInstance second;
        EXPECT_FALSE(second.acquire()) << "a second instance started";

        QFile::remove(link);
        // The second case leaves a real folder under this name, and the third needs the name free
        // for its link.
        QDir(sharedFolderEntry()).removeRecursively();
    }
}

TEST_F(SingleInstanceLock, PrivateFolderInTheSharedTemporaryFolderIsClosedToOthers)
{
    qunsetenv("XDG_RUNTIME_DIR");
    SingleInstance first;
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(QFileInfo::exists(SingleInstance::lockPath()));
    // lstat() looks at the entry itself, so a link to a folder would not pass for the folder.
    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(sharedFolderEntry()).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    SingleInstance second;
    EXPECT_FALSE(second.acquire());
}

// Another user's lock file, or their folder under our name, must neither keep Krellix from
// starting nor let a second instance through.
TEST_F(SingleInstanceLock, LockPlacesOfAnotherUserAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    {
        SCOPED_TRACE("their lock file in the runtime folder, held by them");
        const QByteArray lock = QFile::encodeName(SingleInstance::lockPath());
        const int theirs = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(theirs, 0);
        ASSERT_EQ(::fchown(theirs, SomeoneElse, SomeoneElse), 0);
        // The mode given to open() is cut down by the umask, so it is set again to be sure that
        // the lock file is open to everyone.
        ASSERT_EQ(::fchmod(theirs, 0666), 0);
        // A flock belongs to the opened file, not to the process. It therefore stands against a
        // lock taken through another open() in this same process, until theirs is closed.
        ASSERT_EQ(::flock(theirs, LOCK_EX | LOCK_NB), 0);

        SingleInstance first;
        EXPECT_TRUE(first.acquire()) << "another user's lock blocked the start";
        SingleInstance second;
        EXPECT_FALSE(second.acquire());
        ::close(theirs);
    }
    {
        SCOPED_TRACE("their folder of our name in the shared temporary folder");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = createDir(sharedFolderEntry());
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), SomeoneElse, SomeoneElse), 0);
        // With the folder open to everyone, permissions would not keep a lock out. That it stays
        // empty shows that the folder was refused because of its owner.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);

        SingleInstance first;
        EXPECT_TRUE(first.acquire());
        EXPECT_TRUE(QDir(folder).isEmpty()) << "a lock was made in their folder";
        // The first instance started without using that folder, so the second can be refused only
        // if both agree on another place.
        SingleInstance second;
        EXPECT_FALSE(second.acquire());
    }
}

TEST_F(SingleInstanceLock, ReadOnlyRuntimeFolderStillRefusesSecondInstance)
{
    ReadOnlyFolder readOnly(runtimeDir());
    if (!readOnly.made())
        GTEST_SKIP() << "this file system cannot make the folder read-only";
    // Makes sure that a new file really cannot be made here. Otherwise the lock could go to its
    // usual place and the test would prove nothing.
    ASSERT_FALSE(QFile(runtimeDir() + "/probe").open(QIODevice::WriteOnly));

    SingleInstance first;
    EXPECT_TRUE(first.acquire());
    SingleInstance second;
    EXPECT_FALSE(second.acquire()) << "two instances run";
    // The lock has moved to the config folder, where the second instance found it too.
    EXPECT_TRUE(QFileInfo::exists(absolute("config/krellix/krellix.lock")));
}

TEST_F(SingleInstanceLock, TheRunningInstanceIsHandedTheWordsOfASecondStart)
{
    const QString path = InstanceChannel::socketPath();
    ASSERT_EQ(path, runtimeDir() + QStringLiteral("/krellix-%1.socket").arg(::geteuid()));
    EXPECT_FALSE(InstanceChannel::send({"open"})) << "nobody serves the channel yet";
    {
        InstanceChannel running;
        ASSERT_TRUE(running.listen());
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask 077 picks out the rights of group and others; none may be set.
        EXPECT_EQ(info.st_mode & 077, 0u) << "others may reach the socket";
        QSignalSpy received(&running, &InstanceChannel::received);
        // Any byte but the zero that ends a word, in a name of any length.
        const QByteArray name = "/home/me/D\xc3\xa9mos/\xff odd\nname " + QByteArray(300, 'x');
        ASSERT_TRUE(InstanceChannel::send({"open", name}));
        // The words arrive through the event loop, which wait() keeps running; send() alone does
        // not deliver the signal.
        ASSERT_TRUE(received.wait(5000));
        EXPECT_EQ(received[0][0].value<QList<QByteArray>>(), QList<QByteArray>({"open", name}));
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << "the socket outlived its instance";

    // A socket that a crashed instance left is replaced.
    InstanceChannel crashed;
    // This object stays alive, so its socket file still lies there when the next one listens on
    // the same path.
    ASSERT_TRUE(crashed.listen());
    InstanceChannel next;
    EXPECT_TRUE(next.listen());
    EXPECT_TRUE(InstanceChannel::send({"open"}));
}

// Whatever this user left under the socket's name is no running Krellix: a second start hands
// it nothing, and the lock holder takes the name over without following a link. A folder
// there stays, and the channel is not served.
TEST_F(SingleInstanceLock, TheLockHolderTakesTheSocketsNameOverFromWhatLiesThere)
{
    const QString path = InstanceChannel::socketPath();
    // A channel that really answers, at another path. A link to it must not make it pass for the
    // running Krellix, and the spy would show words that got there.
    InstanceChannel elsewhere;
    ASSERT_TRUE(elsewhere.listen(absolute("elsewhere/socket")));
    QSignalSpy reachedElsewhere(&elsewhere, &InstanceChannel::received);
    // The flag served gives the expected result both of listen() and of the send() that follows
    // it.
    const struct
    {
        const char* what;
        std::function<void()> make;
        bool served;
    } cases[] = {
        {"a regular file", [&] { createFile(path, "a file of the same name"); }, true},
        {"a link to a file", [&] { QFile::link(createFile("elsewhere/file", "kept"), path); },
         true},
        {"a link to a socket that answers",
         [&] { QFile::link(absolute("elsewhere/socket"), path); }, true},
        {"a folder", [&] { createFile(path + "/inside", "kept"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_FALSE(InstanceChannel::send({"open"})) << "handed to what is no running Krellix";
        {
            InstanceChannel running;
            EXPECT_EQ(running.listen(), c.served);
            EXPECT_EQ(InstanceChannel::send({"open"}), c.served);
        }
        // Two calls for two kinds of leftovers: the first removes a folder with its content, which
        // QFile::remove() cannot, and the second a file or link.
        QDir(path).removeRecursively();
        QFile::remove(path);
    }
    // Taking the name over must replace the link, not write to or delete what it points to.
    EXPECT_EQ(readFile("elsewhere/file"), "kept");
    EXPECT_TRUE(QFileInfo(absolute("elsewhere/socket")).exists());
    EXPECT_TRUE(reachedElsewhere.isEmpty());
}

// A runtime folder open to other users holds a folder of this user's for the lock and the
// socket, so that what another user puts in the runtime folder under Krellix's names neither
// answers for Krellix nor keeps it from serving.
TEST_F(SingleInstanceLock, ARuntimeFolderOpenToOthersHoldsAPrivateFolderForKrellix)
{
    const QByteArray runtime = QFile::encodeName(runtimeDir());
    // Open to everyone with the sticky bit set, as a shared temporary folder usually is.
    ASSERT_EQ(::chmod(runtime.constData(), 01777), 0);
    const QString own = runtimeDir() + QStringLiteral("/krellix-%1").arg(::geteuid());
    EXPECT_EQ(SingleInstance::lockPath(),
              own + QStringLiteral("/krellix-%1.lock").arg(::geteuid()));
    EXPECT_EQ(InstanceChannel::socketPath(),
              own + QStringLiteral("/krellix-%1.socket").arg(::geteuid()));
    // Asking for the two paths is enough to have the private folder made: nothing has been locked
    // or served yet.
    struct stat info = {};
    ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Their socket, where the socket would lie in a runtime folder of one's own.
    const QString theirs = runtimeDir() + QStringLiteral("/krellix-%1.socket").arg(::geteuid());
    InstanceChannel other;
    ASSERT_TRUE(other.listen(theirs));
    // Only root can give the socket away. For other users it stays their own, and the test still
    // shows that the words go to the private folder and not here.
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(QFile::encodeName(theirs).constData(), SomeoneElse, SomeoneElse), 0);
    }
    SingleInstance first;
    ASSERT_TRUE(first.acquire());
    InstanceChannel running;
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &InstanceChannel::received);
    ASSERT_TRUE(InstanceChannel::send({"open", "/demos/final.dm_84"}));
    ASSERT_TRUE(received.wait(5000));
    EXPECT_TRUE(QFileInfo(theirs).exists()) << "their socket was removed";
}

} // namespace
} // namespace krellix::test
