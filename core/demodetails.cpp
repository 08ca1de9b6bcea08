#include "core/demodetails.h"

#include "core/demomessage.h"
#include "core/demorecordfile.h"
#include "core/gametext.h"
#include "core/infostring.h"
#include "core/servermessage.h"

#include <array>
#include <optional>

namespace krellix {

namespace {

// How many records the walk takes between two looks at whether it should stop: a look costs
// next to nothing beside a few hundred headers, and even empty records are walked in
// microseconds.
constexpr qint64 StopCheckRecords = 256;

QList<DemoPlayer> playersOf(const GameState& state)
{
    QList<DemoPlayer> players;
    // The index into state.players is the client number, so empty slots are skipped but still
    // counted: with only slots 0 and 3 filled, the clients are 0 and 3.
    for (int client = 0; client < int(state.players.size()); ++client) {
        const QByteArray& info = state.players[client];
        if (!info.isEmpty())
            players.append({client, gameText(infoValue(info, "n")), infoValue(info, "t").toInt()});
    }
    return players;
}

DemoDetails detailsOf(const GameState& state)
{
    DemoDetails details;
    details.known = true;
    details.protocol = state.protocol->number;
    details.map = gameText(infoValue(state.serverInfo, "mapname"));
    details.serverName = gameText(infoValue(state.serverInfo, "sv_hostname"));
    details.gameName = gameText(infoValue(state.serverInfo, "gamename"));
    details.modFolder = gameText(infoValue(state.systemInfo, "fs_game"));
    // Mods that say their version have a key of their own; else the engine's version.
    QByteArray version = infoValue(state.serverInfo, "mod_version");
    if (version.isEmpty())
        version = infoValue(state.serverInfo, "version");
    details.modVersion = gameText(version);
    details.recordingClient = state.clientNumber;
    details.players = playersOf(state);
    // recordedBy stays empty when the recording client's own slot is empty, as playersOf() then
    // left it out.
    for (const DemoPlayer& player : std::as_const(details.players)) {
        if (player.clientNumber == state.clientNumber)
            details.recordedBy = player.name;
    }
    return details;
}

std::optional<qint32> snapshotTime(DemoRecordFile& file, const DemoRecord& record)
{
    const uchar* bytes = file.message(record);
    if (!bytes)
        return std::nullopt;
    DemoMessage message(bytes, record.length);
    return readSnapshotTime(message);
}

// The last few records seen, so that the last snapshot can be found without going back over
// the file; a recording ends with a snapshot in all but the rarest cases.
class RecentRecords
{
public:
    void add(const DemoRecord& record) { records_[count_++ % records_.size()] = record; }

    // The newest record that holds a snapshot, and its server time.
    std::optional<qint32> lastSnapshotTime(DemoRecordFile& file) const
    {
        const qsizetype kept = qMin<qsizetype>(count_, records_.size());
        for (qsizetype back = 1; back <= kept; ++back) {
            const auto time = snapshotTime(file, records_[(count_ - back) % records_.size()]);
            if (time)
                return time;
        }
        return std::nullopt;
    }

private:
    std::array<DemoRecord, 8> records_;
    qsizetype count_ = 0;
};

} // namespace

DemoDetails readDemoDetails(const QByteArray& path, std::stop_token stop)
{
    DemoRecordFile file(path);
    DemoRecord record;
    if (!file.isOpen() || file.readHeader(0, record) != DemoRecordFile::Header::Record)
        return {};
    const uchar* bytes = file.message(record);
    if (!bytes)
        return {};
    DemoMessage first(bytes, record.length);
    const std::optional<GameState> state = readGameState(first);
    if (!state)
        return {};
    const int largestMessage = state->protocol->largestMessage;
    if (record.length > largestMessage)
        return {};

    // Walk the record headers to the end; only the first snapshot is decoded on the way.
    std::optional<qint32> firstTime;
    RecentRecords recent;
    for (qint64 offset = record.offset + record.length, walked = 0;;
         offset = record.offset + record.length) {
        if (++walked % StopCheckRecords == 0 && stop.stop_requested())
            return {};
        const DemoRecordFile::Header header = file.readHeader(offset, record);
        if (header == DemoRecordFile::Header::End)
            break;
        if (header == DemoRecordFile::Header::Broken || record.length > largestMessage)
            return {};
        if (!firstTime)
            firstTime = snapshotTime(file, record);
        recent.add(record);
    }

    DemoDetails details = detailsOf(*state);
    if (firstTime) {
        details.firstServerTime = *firstTime;
        details.lastServerTime = recent.lastSnapshotTime(file).value_or(*firstTime);
    }
    details.recordedAt = file.modified();
    return details;
}

// The static is made once, on the first call, even when several threads call together.
const SharedDetails& nothingKnown()
{
    static const SharedDetails none = std::make_shared<const DemoDetails>();
    return none;
}

} // namespace krellix
