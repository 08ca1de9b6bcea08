#include "core/demo/demoevents.h"

#include "core/demo/announcements.h"
#include "core/demo/demomessage.h"
#include "core/demo/demomods.h"
#include "core/demo/demorecordfile.h"
#include "core/demo/gametext.h"
#include "core/demo/infostring.h"
#include "core/demo/matchstate.h"
#include "core/demo/servercommand.h"
#include "core/demo/snapshotframes.h"

#include <algorithm>
#include <memory>

namespace krellix::demo {

namespace {

// How many records go by between looks at the stop token.
constexpr int RecordsPerStopCheck = 64;

// Turns the messages of one recording into its events, message by message.
class EventReader
{
public:
    EventReader(const GameState& state, const EntityBaselines& baselines, DemoEvents& result)
        : result_(result), protocol_(*state.protocol), frames_(protocol_), match_(state),
          lastCommand_(state.commandSequence)
    {
        frames_.baselines() = baselines;
        start(state);
    }

    // False when the message is broken.
    bool read(const uchar* bytes, const DemoRecord& record);

    // Ends the reading: chat lines and prints still waiting for a snapshot take the last
    // one's time.
    void finish();

private:
    void start(const GameState& state);
    bool restart(const uchar* bytes, int length);
    void command(const QByteArray& text);
    void snapshot(const Snapshot& snapshot);
    void kill(const EventEntity& obituary, qint32 serverTime);
    void timed(DemoEvent event, qint32 serverTime);
    PlayerTally& tally(int client);

    DemoEvents& result_;
    const Protocol& protocol_;
    const ModFacts* mod_ = nullptr;
    SnapshotFrames frames_;
    MatchState match_;
    int lastCommand_ = 0;
    bool anySnapshot_ = false;
    QList<DemoEvent> waitingLines_; // chat and prints, until the snapshot that shows them

    // Each event entity as the last snapshot showed it: an event is in the few snapshots of
    // its entity's short life and counts once.
    int snapshots_ = 0;
    std::array<int, MaxEntities> eventSeenIn_{};
    std::array<EventEntity, MaxEntities> eventSeen_{};
    std::array<PlayerTally, MaxClients> tallies_{};
};

void EventReader::start(const GameState& state)
{
    result_.protocol = protocol_.number;
    const QByteArray gameName = infoValue(state.serverInfo, "gamename");
    result_.gameName = gameText(gameName);
    result_.recordingClient = state.clientNumber;
    mod_ = &modFacts(protocol_.number, gameName);
    eventSeenIn_.fill(-1);
}

bool EventReader::read(const uchar* bytes, const DemoRecord& record)
{
    DemoMessage message(bytes, record.length);
    message.longValue(); // the last command the server knew the client had
    for (;;) {
        const int op = message.byte();
        if (message.broken())
            return false;
        switch (op) {
        case OpEnd:
            return true;
        case OpNop:
            break;
        case OpServerCommand: {
            const int sequence = message.longValue();
            const QByteArray text = message.string(StringChars);
            if (message.broken())
                return false;
            // A command is sent again until the client has it; each counts once.
            if (sequence > lastCommand_) {
                lastCommand_ = sequence;
                command(text);
            }
            break;
        }
        case OpSnapshot: {
            const std::optional<Snapshot> seen = frames_.read(message, record.sequence);
            if (message.broken())
                return false;
            if (seen)
                snapshot(*seen);
            break;
        }
        case OpGameState:
            return restart(bytes, record.length);
        default:
            return false;
        }
    }
}

// A new game state within the recording: frames and baselines start over.
bool EventReader::restart(const uchar* bytes, int length)
{
    DemoMessage message(bytes, length);
    frames_.baselines().fill({});
    const std::optional<GameState> state = readGameState(message, &frames_.baselines());
    if (!state || state->protocol != &protocol_)
        return false;
    frames_.forgetFrames();
    match_ = MatchState(*state);
    lastCommand_ = state->commandSequence;
    start(*state);
    return true;
}

void EventReader::command(const QByteArray& text)
{
    const QList<QByteArray> words = commandWords(text);
    if (std::optional<DemoEvent> print = printAnnouncement(words)) {
        print->killer = playerNamedIn(print->text, match_.names());
        if (print->killer >= 0)
            print->killerName = gameText(match_.names()[print->killer]);
        waitingLines_.append(std::move(*print));
        return;
    }
    const std::optional<ChatLine> chat = chatLine(words, match_.names());
    if (!chat) {
        match_.applyCommand(words);
        return;
    }
    DemoEvent event;
    event.kind = chat->team ? DemoEventKind::TeamChat : DemoEventKind::Chat;
    event.killer = chat->sender;
    event.killerName = gameText(chat->senderName);
    event.text = gameText(chat->text);
    waitingLines_.append(event);
}

void EventReader::snapshot(const Snapshot& snapshot)
{
    if (!anySnapshot_)
        result_.firstServerTime = snapshot.serverTime;
    anySnapshot_ = true;
    result_.lastServerTime = snapshot.serverTime;
    for (DemoEvent& chat : waitingLines_)
        timed(std::move(chat), snapshot.serverTime);
    waitingLines_.clear();

    ++snapshots_;
    const auto obituary = quint32(mod_->eventBase + mod_->obituary);
    const auto popup =
        mod_->popupMessage >= 0 ? quint32(mod_->eventBase + mod_->popupMessage) : quint32(-1);
    for (const EventEntity& entity : snapshot.entities) {
        const quint32 type = entity[EventEntity::Type];
        if (type != obituary && type != popup)
            continue;
        const int number = entity.number;
        const bool shownBefore =
            eventSeenIn_[number] == snapshots_ - 1 && eventSeen_[number] == entity;
        eventSeenIn_[number] = snapshots_;
        eventSeen_[number] = entity;
        if (shownBefore)
            continue;
        if (type == obituary)
            kill(entity, snapshot.serverTime);
        else if (std::optional<DemoEvent> announced = popupAnnouncement(entity, match_))
            timed(std::move(*announced), snapshot.serverTime);
    }
}

void EventReader::timed(DemoEvent event, qint32 serverTime)
{
    event.serverTime = serverTime;
    event.matchClock = match_.matchClock(serverTime);
    result_.events.append(std::move(event));
}

void EventReader::kill(const EventEntity& obituary, qint32 serverTime)
{
    const quint32 victimField = obituary[mod_->victim];
    const quint32 killerField = obituary[mod_->killer];
    if (victimField >= quint32(MaxClients))
        return; // no obituary names anything but a client
    const int victim = int(victimField);
    DemoEvent event;
    event.serverTime = serverTime;
    event.matchClock = match_.matchClock(serverTime);
    event.victim = victim;
    event.killer = killerField < quint32(MaxClients) ? int(killerField) : -1; // else the world
    event.victimName = gameText(match_.names()[victim]);
    if (event.killer >= 0)
        event.killerName = gameText(match_.names()[event.killer]);
    event.meansOfDeath = int(obituary[mod_->meansOfDeath]);
    event.means = meansName(*mod_, event.meansOfDeath);
    event.headshot = mod_->headshotInLoopSound && obituary[EventEntity::LoopSound] != 0;

    const int team = match_.team(victim);
    if (event.killer < 0 || event.killer == victim)
        event.kind = DemoEventKind::Suicide;
    else if ((team == 1 || team == 2) && match_.team(event.killer) == team)
        event.kind = DemoEventKind::TeamKill;
    else
        event.kind = DemoEventKind::Kill;

    ++tally(victim).deaths;
    if (event.kind == DemoEventKind::Kill)
        ++tally(event.killer).kills;
    else if (event.kind == DemoEventKind::TeamKill)
        ++tally(event.killer).teamKills;
    result_.events.append(event);
}

PlayerTally& EventReader::tally(int client)
{
    tallies_[client].clientNumber = client;
    return tallies_[client];
}

void EventReader::finish()
{
    for (DemoEvent& chat : waitingLines_)
        timed(std::move(chat), result_.lastServerTime);
    waitingLines_.clear();
    for (PlayerTally player : match_.playersSeen()) {
        PlayerTally& counted = tallies_[player.clientNumber];
        player.kills = counted.kills;
        player.deaths = counted.deaths;
        player.teamKills = counted.teamKills;
        counted.clientNumber = -1;
        result_.players.append(player);
    }
    // Clients in events whose config strings the recording never showed.
    for (const PlayerTally& player : tallies_) {
        if (player.clientNumber >= 0)
            result_.players.append(player);
    }
    std::sort(
        result_.players.begin(), result_.players.end(),
        [](const PlayerTally& a, const PlayerTally& b) { return a.clientNumber < b.clientNumber; });
}

} // namespace

bool isKill(const DemoEvent& event)
{
    return event.kind == DemoEventKind::Kill || event.kind == DemoEventKind::TeamKill ||
           event.kind == DemoEventKind::Suicide;
}

DemoEvents readDemoEvents(const QByteArray& path, std::stop_token stop)
{
    DemoEvents result;
    DemoRecordFile file(path);
    DemoRecord record;
    if (!file.isOpen() || file.readHeader(0, record) != DemoRecordFile::Header::Record)
        return result;
    const uchar* bytes = file.message(record);
    if (!bytes)
        return result;
    DemoMessage first(bytes, record.length);
    const auto baselines = std::make_unique<EntityBaselines>();
    const std::optional<GameState> state = readGameState(first, baselines.get());
    if (!state || record.length > state->protocol->largestMessage)
        return result;

    result.error = DemoEventsError::None;
    const auto reader = std::make_unique<EventReader>(*state, *baselines, result);
    for (int records = 1;; ++records) {
        if (records % RecordsPerStopCheck == 0 && stop.stop_requested()) {
            result.error = DemoEventsError::Cancelled;
            break;
        }
        result.readTo = record.end();
        const DemoRecordFile::Header header = file.readHeader(result.readTo, record);
        if (header == DemoRecordFile::Header::End)
            break;
        if (header == DemoRecordFile::Header::CutOff) {
            result.cutOff = true;
            break;
        }
        bytes = header == DemoRecordFile::Header::Record &&
                        record.length <= state->protocol->largestMessage
                    ? file.message(record)
                    : nullptr;
        if (!bytes || !reader->read(bytes, record)) {
            result.error = DemoEventsError::Damaged;
            break;
        }
    }
    reader->finish();
    return result;
}

} // namespace krellix::demo
