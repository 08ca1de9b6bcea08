#include "core/store/detailscache.h"

#include "core/platform/homefolder.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace krellix::store {

namespace {

// The file: magic, format version, payload length, MD5 of the payload, payload. The digest
// catches damage (a crash mid-write on another system, a disk error), not tampering.
constexpr char Magic[8] = {'K', 'R', 'X', 'D', 'E', 'T', 'L', 'S'};
// Raise whenever DemoDetails or the coding below changes: older files are then ignored.
constexpr quint32 FormatVersion = 4;
constexpr int DigestSize = 16;
constexpr qsizetype HeaderSize = sizeof Magic + sizeof(quint32) + sizeof(quint64) + DigestSize;
constexpr auto StreamVersion = QDataStream::Qt_6_4;
const QString FileName = QStringLiteral("details.cache");

// Entries encoded at a time when the file is written.
constexpr int EntriesPerSlice = 256;

void writeDetails(QDataStream& out, const demo::DemoDetails& d)
{
    // Of a file of which nothing is known, that is all there is to say.
    out << d.known;
    if (!d.known)
        return;
    out << qint32(d.protocol) << d.map << d.serverName << d.gameName << d.modFolder << d.modVersion
        << qint32(d.recordingClient) << d.recordedBy << quint32(d.players.size());
    for (const demo::DemoPlayer& player : d.players)
        out << qint32(player.clientNumber) << player.name << qint32(player.team);
    out << d.firstServerTime << d.lastServerTime << d.cutOff << d.recordedAt;
}

void readDetails(QDataStream& in, demo::DemoDetails& d)
{
    qint32 protocol = 0, recordingClient = 0;
    quint32 playerCount = 0;
    in >> d.known;
    if (!d.known)
        return;
    in >> protocol >> d.map >> d.serverName >> d.gameName >> d.modFolder >> d.modVersion >>
        recordingClient >> d.recordedBy >> playerCount;
    d.protocol = protocol;
    d.recordingClient = recordingClient;
    // A count larger than the bytes left cannot be right; stop before reserving for it.
    if (in.status() != QDataStream::Ok || playerCount > quint32(in.device()->bytesAvailable())) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    d.players.resize(playerCount);
    for (demo::DemoPlayer& player : d.players) {
        qint32 clientNumber = 0, team = 0;
        in >> clientNumber >> player.name >> team;
        player.clientNumber = clientNumber;
        player.team = team;
    }
    in >> d.firstServerTime >> d.lastServerTime >> d.cutOff >> d.recordedAt;
}

} // namespace

std::optional<DetailsKey> detailsKeyOf(const QByteArray& path)
{
    const std::optional<library::FoundFile> file = library::findFile(path);
    if (!file)
        return std::nullopt;
    return DetailsKey{path, file->stamp, file->hasOtherNames};
}

QString detailsCacheFolder()
{
    const QString configured = qEnvironmentVariable("XDG_CACHE_HOME");
    if (QDir::isAbsolutePath(configured))
        return configured + QStringLiteral("/krellix");
    const QString home = platform::homeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.cache/krellix");
}

DetailsCache::DetailsCache(QString folder) : folder_(std::move(folder)) {}

QString DetailsCache::filePath() const
{
    return folder_ + '/' + FileName;
}

std::optional<demo::SharedDetails> DetailsCache::lookup(const DetailsKey& key)
{
    const library::PathDigest digest = library::PathDigest::of(key.path);
    QMutexLocker lock(&mutex_);
    loadOnce();
    const auto found = entries_.constFind(digest);
    if (found == entries_.cend() || found->stamp != key.stamp)
        return std::nullopt;
    used_.insert(digest);
    return found->details;
}

demo::SharedDetails DetailsCache::store(const DetailsKey& key, demo::DemoDetails details)
{
    const library::PathDigest digest = library::PathDigest::of(key.path);
    QMutexLocker lock(&mutex_);
    loadOnce();
    const Entry& entry = *entries_.insert(digest, Entry{key.stamp, shared(std::move(details))});
    used_.insert(digest);
    modified_ = true;
    return entry.details;
}

demo::SharedDetails DetailsCache::shared(demo::DemoDetails details)
{
    if (!details.known)
        return demo::nothingKnown();
    for (QString* text : {&details.map, &details.serverName, &details.gameName, &details.modFolder,
                          &details.modVersion, &details.recordedBy})
        intern(*text);
    for (demo::DemoPlayer& player : details.players)
        intern(player.name);
    // Lists grow by powers of two as they are read: the room to grow would stay unused.
    details.players.squeeze();
    return std::make_shared<const demo::DemoDetails>(std::move(details));
}

void DetailsCache::intern(QString& text)
{
    if (const auto held = texts_.constFind(text); held != texts_.cend())
        text = *held;
    else
        texts_.insert(text);
}

bool DetailsCache::save(Keep keep)
{
    QMutexLocker saving(&saveMutex_);
    Entries entries;
    {
        QMutexLocker lock(&mutex_);
        loadOnce();
        const bool dropsEntries = keep == Keep::Used && used_.size() != entries_.size();
        if (!modified_ && !dropsEntries)
            return true;
        if (dropsEntries)
            entries_.removeIf([this](const auto& entry) { return !used_.contains(entry.key()); });
        entries = entries_; // shared until a store detaches it: the copy is cheap
        modified_ = false;
    }
    // Encoding and writing happen outside the lock, so readers running meanwhile never wait.
    if (folder_.isEmpty() || !QDir().mkpath(folder_))
        return false;
    // An existing file is never opened for writing: the name may be a link to another file.
    // Qt's classes name the cache's own files, so the rename takes their encoding of the names.
    QTemporaryFile file(filePath() + QStringLiteral(".XXXXXX"));
    if (!file.open() || !writeEntries(file, entries) || !file.flush() ||
        ::fsync(file.handle()) != 0 ||
        ::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(filePath()).constData()) != 0)
        return false;
    file.setAutoRemove(false); // it is the cache file now
    return true;
}

bool DetailsCache::writeEntries(QIODevice& file, const Entries& entries)
{
    // The payload goes out a slice at a time, never whole in memory: its length and digest
    // take their place in the header once it is written.
    if (file.write(QByteArray(HeaderSize, '\0')) != HeaderSize)
        return false;
    QCryptographicHash digest(QCryptographicHash::Md5);
    quint64 payloadSize = 0;
    const auto writeSlice = [&](const auto& encode) {
        QByteArray slice;
        {
            QDataStream out(&slice, QIODevice::WriteOnly);
            out.setVersion(StreamVersion);
            encode(out);
        }
        digest.addData(slice);
        payloadSize += quint64(slice.size());
        return file.write(slice) == slice.size();
    };
    if (!writeSlice([&](QDataStream& out) { out << quint32(entries.size()); }))
        return false;
    for (auto entry = entries.cbegin(); entry != entries.cend();) {
        const bool written = writeSlice([&](QDataStream& out) {
            for (int i = 0; i < EntriesPerSlice && entry != entries.cend(); ++i, ++entry) {
                out << entry.key().high << entry.key().low << entry->stamp.size
                    << entry->stamp.modifiedNs << entry->stamp.inode << entry->stamp.changedNs;
                writeDetails(out, *entry->details);
            }
        });
        if (!written)
            return false;
    }

    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.writeRawData(Magic, sizeof Magic);
    out << FormatVersion << payloadSize;
    header += digest.result();
    return file.seek(0) && file.write(header) == HeaderSize;
}

void DetailsCache::loadOnce()
{
    if (loaded_)
        return;
    loaded_ = true;
    // Without a folder (an account without a home) nothing is kept between starts.
    const std::optional<Entries> entries =
        folder_.isEmpty() ? std::optional(Entries{}) : readFile(filePath());
    entries_ = entries.value_or(Entries{});
    modified_ = !entries; // so that the next save replaces the damaged file
}

std::optional<DetailsCache::Entries> DetailsCache::readFile(const QString& path)
{
    // The file is read through a small buffer, twice (its digest, then its entries), rather
    // than whole: a library's cache runs to tens of megabytes that would stay in the heap.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? std::nullopt : std::optional(Entries{});
    const QByteArray header = file.read(HeaderSize);
    if (header.size() < HeaderSize || !header.startsWith(QByteArrayView(Magic, sizeof Magic)))
        return std::nullopt;
    QDataStream fields(header.sliced(sizeof Magic, sizeof(quint32) + sizeof(quint64)));
    quint32 version = 0;
    quint64 payloadSize = 0;
    fields >> version >> payloadSize;
    QCryptographicHash digest(QCryptographicHash::Md5);
    if (version != FormatVersion || payloadSize != quint64(file.size() - HeaderSize) ||
        !digest.addData(&file) || digest.result() != header.sliced(HeaderSize - DigestSize) ||
        !file.seek(HeaderSize))
        return std::nullopt;

    QDataStream in(&file);
    in.setVersion(StreamVersion);
    quint32 count = 0;
    in >> count;
    Entries entries;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        library::PathDigest digest;
        Entry entry;
        demo::DemoDetails details;
        in >> digest.high >> digest.low >> entry.stamp.size >> entry.stamp.modifiedNs >>
            entry.stamp.inode >> entry.stamp.changedNs;
        readDetails(in, details);
        entry.details = shared(std::move(details));
        entries.insert(digest, entry);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return entries;
}

} // namespace krellix::store
