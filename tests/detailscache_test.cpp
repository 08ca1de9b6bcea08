/*
 * Checks the details cache by saving with one store::DetailsCache and reading with another over
 * the same folder, so that what is compared has been through the file. The fixture owns a
 * temporary folder, and saveEntries() puts three sample entries there for the tests that look up,
 * prune or damage a saved file. Entries are compared as text through dump(), which takes a value,
 * a pointer or the optional that lookup() returns. The two last tests need no cache file: they
 * change HOME and XDG_CACHE_HOME for the whole process and look at the folders that follow from
 * them.
 */
#include "core/platform/homefolder.h"
#include "core/store/detailscache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <ostream>

namespace krellix {
namespace {

// A recording's details; `cutOff` as the game leaves a file it stopped writing.
demo::DemoDetails someDetails(const QString& map, bool cutOff = false)
{
    demo::DemoDetails details;
    details.known = true;
    details.protocol = 84;
    details.map = map;
    // This text and the second player's name do not depend on the arguments:
    // TextsThatRecordingsRepeatAreHeldOnce compares them between two entries. The colour codes and
    // the non-ASCII ë below must come through the file unchanged.
    details.serverName = QStringLiteral("^1Clan ^7Server");
    details.gameName = QStringLiteral("etpro");
    details.modFolder = QStringLiteral("etpro");
    details.modVersion = QStringLiteral("3.2.6");
    details.recordingClient = 3;
    details.recordedBy = QStringLiteral("^4Zoë");
    details.players = {{3, QStringLiteral("^4Zoë"), 1}, {7, QStringLiteral("bot"), 2}};
    details.firstServerTime = 1000;
    details.lastServerTime = 601000;
    details.cutOff = cutOff;
    // The 10 milliseconds show up in dump(), so a cache that kept whole seconds would be caught.
    details.recordedAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), QTimeZone::utc());
    return details;
}

// Every field as text, so that a mismatch shows which one differs.
std::string dump(const demo::DemoDetails* d)
{
    // A null pointer stands for a miss. Its text has no separators, so it cannot equal the dump of
    // an entry, not even of one whose fields are all empty.
    if (!d)
        return "(none)";
    QStringList fields{QString::number(d->known),
                       QString::number(d->protocol),
                       d->map,
                       d->serverName,
                       d->gameName,
                       d->modFolder,
                       d->modVersion,
                       QString::number(d->recordingClient),
                       d->recordedBy};
    // Three fields for each player, with no count before them. The sample details give 9 fields,
    // then 2 x 3 for the players, then 4 more: 19 in all, and a lost player shows as a shorter
    // line.
    for (const demo::DemoPlayer& player : d->players)
        fields << QString::number(player.clientNumber) << player.name
               << QString::number(player.team);
    fields << QString::number(d->firstServerTime) << QString::number(d->lastServerTime)
           << QString::number(d->cutOff) << d->recordedAt.toString(Qt::ISODateWithMs);
    return fields.join('|').toStdString();
}

// Takes temporaries such as someDetails(...) too: they live until the end of the full expression,
// so the address is good for the whole call.
std::string dump(const demo::DemoDetails& details)
{
    return dump(&details);
}

std::string dump(const std::optional<demo::SharedDetails>& details)
{
    // A miss turns into a null pointer here and so into "(none)", which keeps it apart from a
    // remembered entry without content.
    return dump(details ? details->get() : nullptr);
}

// The byte 0xff never occurs in UTF-8, so this path would not survive a trip through UTF-8 text
// and has to stay bytes. The times need all their 64 bits: a double at this size cannot tell
// neighbouring nanoseconds apart.
const store::DetailsKey First{QByteArrayLiteral("/demos/clan/match\xff.dm_84"), 123456,
                              1700000000123456789, 4711, 1700000001000000000};
// SavedEntriesComeBackInAnotherCache searches the raw file for this name, which is plain ASCII and
// would be found if the path were written as it is.
const store::DetailsKey Second{QByteArrayLiteral("/demos/other.dm_84"), 42, 1600000000000000000,
                               815, 1600000001000000000};
// A file of which nothing could be read: remembered too, so that it is not read again.
const store::DetailsKey Unreadable{QByteArrayLiteral("/demos/broken.dm_84"), 7, 1500000000000000000,
                                   9, 1500000000000000000};

// googletest makes a new fixture for each test, so each one gets its own temporary folder and sees
// no entries of another. QTemporaryDir removes the folder with the fixture.
class DetailsCacheTest : public ::testing::Test
{
protected:
    // A folder that does not exist yet: the first save makes it.
    QString folder() const { return dir_.path() + QStringLiteral("/cache/krellix"); }

    // ASSERT_TRUE returns from this helper and not from the calling test: after a failed save the
    // test is marked as failed but still runs on.
    void saveEntries()
    {
        store::DetailsCache cache(folder());
        cache.store(First, someDetails(QStringLiteral("oasis")));
        cache.store(Second, someDetails(QStringLiteral("radar"), true));
        cache.store(Unreadable, demo::DemoDetails{});
        ASSERT_TRUE(cache.save(store::DetailsCache::Keep::All));
    }

    QTemporaryDir dir_;
};

TEST_F(DetailsCacheTest, SavedEntriesComeBackInAnotherCache)
{
    saveEntries();
    store::DetailsCache cache(folder());
    EXPECT_EQ(dump(cache.lookup(First)), dump(someDetails(QStringLiteral("oasis"))));
    EXPECT_EQ(dump(cache.lookup(Second)), dump(someDetails(QStringLiteral("radar"), true)));
    // An entry that holds nothing must still be a hit: a miss would dump as "(none)" and fail
    // here.
    EXPECT_EQ(dump(cache.lookup(Unreadable)), dump(demo::DemoDetails{}));
    // The temporary file of the atomic save is gone.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("details.cache")});
    // The file knows each demo by a digest of its path, and names none.
    QFile file(cache.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("other.dm_84"));
}

TEST_F(DetailsCacheTest, TextsThatRecordingsRepeatAreHeldOnce)
{
    // Equal constData() pointers mean that both strings share one buffer, which equal text alone
    // would not show. The lookups are dereferenced unchecked, so both keys must be in the cache
    // before this is called.
    const auto holdsOnce = [](store::DetailsCache& cache) {
        const demo::SharedDetails first = *cache.lookup(First);
        const demo::SharedDetails second = *cache.lookup(Second);
        EXPECT_EQ(first->serverName.constData(), second->serverName.constData());
        EXPECT_EQ(first->players.at(1).name.constData(), second->players.at(1).name.constData());
    };
    {
        store::DetailsCache cache(folder());
        cache.store(First, someDetails(QStringLiteral("oasis")));
        cache.store(Second, someDetails(QStringLiteral("radar")));
        holdsOnce(cache);
        ASSERT_TRUE(cache.save(store::DetailsCache::Keep::All));
    }
    store::DetailsCache cache(folder());
    // Here the texts were read from the file and no longer come from the literals in
    // someDetails(), so the sharing has to be made while loading.
    holdsOnce(cache);
}

TEST_F(DetailsCacheTest, ALargeCacheComesBackWhole)
{
    // More entries than the file is written in at a time.
    constexpr int Count = 1000;
    // Gives the same key for the same number, so that the second cache can be asked for what the
    // first one stored. For 7 that is "/demos/match7.dm_84" with 7 and 7000; the stamp's other
    // fields keep their defaults.
    const auto keyOf = [](int i) {
        return store::DetailsKey{"/demos/match" + QByteArray::number(i) + ".dm_84", i, i * 1000};
    };
    {
        store::DetailsCache cache(folder());
        for (int i = 0; i < Count; ++i)
            cache.store(keyOf(i), someDetails(QString::number(i)));
        ASSERT_TRUE(cache.save(store::DetailsCache::Keep::All));
    }
    store::DetailsCache cache(folder());
    // The map is the entry's number, so entries that changed places are noticed. ASSERT stops at
    // the first mismatch and `i` names it.
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(dump(cache.lookup(keyOf(i))), dump(someDetails(QString::number(i)))) << i;
}

TEST_F(DetailsCacheTest, AnyChangeOfPathSizeTimesOrInodeIsAMiss)
{
    saveEntries();
    store::DetailsCache cache(folder());
    // A file put under the name with `mv` has another inode, one rewritten with its old
    // modification time copied back another change time.
    const std::function<void(store::DetailsKey&)> changes[] = {
        [](store::DetailsKey& key) { key.stamp.size += 1; },
        [](store::DetailsKey& key) { key.stamp.modifiedNs += 1; },
        [](store::DetailsKey& key) { key.path.chop(1); },
        [](store::DetailsKey& key) { key.stamp.inode += 1; },
        [](store::DetailsKey& key) { key.stamp.changedNs += 1; },
    };
    for (const auto& change : changes) {
        // A fresh copy each time, so that exactly one field differs from the saved key and a miss
        // can be put down to that field.
        store::DetailsKey key = First;
        change(key);
        EXPECT_FALSE(cache.lookup(key));
    }
    // The flag travels in the key with the path and the stamp but takes no part in the match.
    store::DetailsKey otherNames = First;
    otherNames.hasOtherNames = true;
    EXPECT_TRUE(cache.lookup(otherNames)) << "whether other names lead to it is no change";
}

TEST_F(DetailsCacheTest, KeyFollowsTheFileOnDisk)
{
    const QByteArray path = QFile::encodeName(dir_.path() + QStringLiteral("/match.dm_84"));
    QFile file(QString::fromLocal8Bit(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    // Access time first, then modification time; 1700000000 s and 123456789 ns make the
    // 1700000000123456789 expected below. This comes after the close, because writing would set
    // the modification time anew.
    const timespec times[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);

    // The change time cannot be set by hand, and utimensat itself moves it, so the expected value
    // is read from the file after that call.
    struct stat status;
    ASSERT_EQ(::stat(path.constData(), &status), 0);

    const std::optional<store::DetailsKey> key = store::detailsKeyOf(path);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->path, path);
    EXPECT_EQ(key->stamp.size, 5);
    EXPECT_EQ(key->stamp.modifiedNs, 1700000000123456789);
    EXPECT_EQ(key->stamp.inode, status.st_ino);
    EXPECT_EQ(key->stamp.changedNs, status.st_ctim.tv_sec * 1'000'000'000 + status.st_ctim.tv_nsec);
    EXPECT_FALSE(key->hasOtherNames);

    // A folder exists and the other name does not, yet both give no key.
    EXPECT_FALSE(store::detailsKeyOf(QFile::encodeName(dir_.path())));
    EXPECT_FALSE(store::detailsKeyOf(path + ".gone"));

    // Another hard link gives the file other names, and so does a symbolic link to it.
    const QByteArray symbolic = path + ".link";
    ASSERT_EQ(::symlink(path.constData(), symbolic.constData()), 0);
    EXPECT_TRUE(store::detailsKeyOf(symbolic)->hasOtherNames);
    // A symbolic link does not raise the file's link count, so the file asked for by its own name
    // still has one name. The hard link has to come last, since from then on the path itself
    // reports others.
    EXPECT_FALSE(store::detailsKeyOf(path)->hasOtherNames);
    ASSERT_EQ(::link(path.constData(), (path + ".hard").constData()), 0);
    EXPECT_TRUE(store::detailsKeyOf(path)->hasOtherNames);
}

// A link at the cache's name is replaced by the cache; what it pointed to stays as it was.
TEST_F(DetailsCacheTest, ALinkAtTheCachesNameIsReplacedNotWrittenThrough)
{
    const QString target = dir_.path() + QStringLiteral("/precious.txt");
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("the user's own words");
    precious.close();
    // The link has to be there before the first save, which would otherwise be what makes the
    // folder.
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString cacheFile = store::DetailsCache(folder()).filePath();
    ASSERT_TRUE(QFile::link(target, cacheFile));

    saveEntries();
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "the user's own words");
    // Opening the name for writing would have followed the link and left it in place; a rename
    // over the name replaces the link itself.
    EXPECT_FALSE(QFileInfo(cacheFile).isSymLink());
    EXPECT_EQ(dump(store::DetailsCache(folder()).lookup(Second)),
              dump(someDetails(QStringLiteral("radar"), true)));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("details.cache")});
}

TEST_F(DetailsCacheTest, UsedKeepsOnlyWhatThisRunLookedUpOrStored)
{
    saveEntries();
    {
        store::DetailsCache cache(folder());
        // This lookup is what marks First as used. Second is in the file but is not asked for in
        // this run, so Keep::Used drops it from the next file.
        ASSERT_TRUE(cache.lookup(First));
        ASSERT_TRUE(cache.save(store::DetailsCache::Keep::Used));
    }
    store::DetailsCache cache(folder());
    EXPECT_TRUE(cache.lookup(First));
    EXPECT_FALSE(cache.lookup(Second));
}

// --- Damaged files -----------------------------------------------------------------------

struct DamageCase
{
    const char* name;
    std::function<QByteArray(QByteArray)> damage; // the good file in, the damaged one out
};

// googletest finds this overload through the type's namespace and prints the case's name in its
// messages instead of the object's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedCacheFile : public DetailsCacheTest, public ::testing::WithParamInterface<DamageCase>
{
};

// Whatever the file holds, the cache starts empty and the next save writes a good file.
TEST_P(DamagedCacheFile, IsIgnoredAndReplaced)
{
    saveEntries();
    const QString path = store::DetailsCache(folder()).filePath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray damaged = GetParam().damage(file.readAll());
    // readAll() left the position at the end. Cutting the file to nothing takes the position back
    // to 0, so the damaged bytes start the file and no tail of the good one stays behind a shorter
    // version.
    file.resize(0);
    file.write(damaged);
    file.close();

    {
        store::DetailsCache cache(folder());
        EXPECT_FALSE(cache.lookup(First));
        EXPECT_FALSE(cache.lookup(Second));
        ASSERT_TRUE(cache.save(store::DetailsCache::Keep::All));
    }
    store::DetailsCache cache(folder());
    // Neither the damaged content nor the save of an empty cache may bring an entry back. After
    // that the cache has to work as usual, which the store, save and lookup below show.
    EXPECT_FALSE(cache.lookup(First));
    cache.store(Second, someDetails(QStringLiteral("goldrush")));
    ASSERT_TRUE(cache.save(store::DetailsCache::Keep::All));
    EXPECT_EQ(dump(store::DetailsCache(folder()).lookup(Second)),
              dump(someDetails(QStringLiteral("goldrush"))));
}

// XOR with a mask other than zero changes the byte whatever it was: 0x4b becomes 0x11. `data` is a
// copy, so the caller's bytes stay as they were; `index` must lie within them.
QByteArray flipByteAt(QByteArray data, qsizetype index)
{
    data[index] = char(data.at(index) ^ 0x5a);
    return data;
}

// Garbage keeps the good file's size, and FutureVersion overwrites bytes 8 to 11 with as many
// others, so neither can be told by its length. The last lambda names each test after its case,
// which is why the names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedCacheFile,
    ::testing::Values(
        DamageCase{"Empty", [](QByteArray) { return QByteArray(); }},
        DamageCase{"HeaderOnly", [](QByteArray good) { return good.left(20); }},
        DamageCase{"TruncatedPayload", [](QByteArray good) { return good.left(good.size() - 7); }},
        DamageCase{"Garbage", [](QByteArray good) { return QByteArray(good.size(), '\xa7'); }},
        DamageCase{"WrongMagic", [](QByteArray good) { return flipByteAt(good, 0); }},
        DamageCase{"FutureVersion",
                   [](QByteArray good) { return good.replace(8, 4, "\xff\xff\xff\xff"); }},
        DamageCase{"FlippedPayloadByte",
                   [](QByteArray good) { return flipByteAt(good, good.size() / 2); }},
        DamageCase{"TrailingBytes", [](QByteArray good) { return good + "tail"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Where the cache lives -------------------------------------------------------------

TEST(DetailsCacheFolder, FollowsXdgCacheHomeElseHome)
{
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    const QString home = QDir::homePath();

    qputenv("XDG_CACHE_HOME", "/var/tmp/cache");
    EXPECT_EQ(store::detailsCacheFolder(), QStringLiteral("/var/tmp/cache/krellix"));
    qputenv("XDG_CACHE_HOME", "relative/cache"); // not absolute: ignored
    EXPECT_EQ(store::detailsCacheFolder(), home + QStringLiteral("/.cache/krellix"));
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(store::detailsCacheFolder(), home + QStringLiteral("/.cache/krellix"));

    // qgetenv gives a null array for a variable that is not set, and then the qunsetenv above has
    // already left things as they were.
    if (!saved.isNull())
        qputenv("XDG_CACHE_HOME", saved);
}

// A service, or `env -i`, starts without HOME: the account's home is in the password database.
TEST(HomeFolder, WithoutHomeTheAccountsHomeFromThePasswordDatabase)
{
    const QByteArray saved = qgetenv("HOME");
    const QByteArray savedCacheHome = qgetenv("XDG_CACHE_HOME");
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    // getpwuid returns storage that a later call may overwrite, so the folder is copied before
    // homeFolder() gets to run.
    const QString accountsHome = QFile::decodeName(account->pw_dir);

    qputenv("HOME", "/somewhere/else");
    EXPECT_EQ(platform::homeFolder(), QStringLiteral("/somewhere/else"));
    qunsetenv("HOME");
    EXPECT_EQ(platform::homeFolder(), accountsHome);
    // A HOME that is set but empty counts as none.
    qputenv("HOME", "");
    EXPECT_EQ(platform::homeFolder(), accountsHome);
    // With this variable set to an absolute path the cache folder would follow it and say nothing
    // about the home folder.
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(store::detailsCacheFolder(), accountsHome + QStringLiteral("/.cache/krellix"));

    qputenv("HOME", saved);
    if (!savedCacheHome.isNull())
        qputenv("XDG_CACHE_HOME", savedCacheHome);
}

} // namespace
} // namespace krellix
