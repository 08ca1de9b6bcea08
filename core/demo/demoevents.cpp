/*
 * Turns a recording into a list of timed events, a tally for each player and, on request, tracks.
 * The walker hands each message's parts to EventReader: commands change the match state or wait as
 * chat and print lines, and a snapshot gives those lines their time before its own kills and
 * popups are added. Baselines and snapshots need the reader that gameStateStarts sets up, and
 * commands and snapshots need the match state from gameState. After the walk, finish() must run to
 * place the last lines and merge the tallies.
 */
#include "core/demo/demoevents.h"

#include "core/demo/announcements.h"
#include "core/demo/demomods.h"
#include "core/demo/eventsnapshots.h"
#include "core/demo/gametext.h"
#include "core/demo/infostring.h"
#include "core/demo/matchstate.h"
#include "core/demo/recordwalker.h"
#include "core/demo/servercommand.h"
#include "core/demo/tracks.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace krellix::demo {

namespace {

// Turns the parts of a recording's messages into its events.
class EventReader final : public MessageParts
{
public:
    EventReader(DemoEvents& result, Tracks* tracks) : result_(result)
    {
        if (tracks)
            tracks_.emplace(*tracks);
    }

    Step gameStateStarts(const Protocol& protocol) override;
    void baseline(DemoMessage& message, const Protocol&, int number) override
    {
        snapshots_->readBaseline(message, number);
    }
    Step gameState(const GameStateParts& parts) override;
    void command(qint32, QByteArrayView text) override;
    Step snapshot(DemoMessage& message, const SnapshotStart& start) override;

    // Ends the reading: chat lines and prints still waiting for a snapshot take the last
    // one's time.
    void finish();

private:
    void take(const EventSnapshot& snapshot);
    void kill(const EventEntity& obituary, qint32 serverTime);
    void timed(DemoEvent event, qint32 serverTime);
    PlayerTally& tally(int client);

    // Held by reference and filled during the walk, so the result must outlive the reader.
    DemoEvents& result_;
    std::optional<EventSnapshots> snapshots_;
    std::optional<MatchState> match_;
    std::optional<TrackRecorder> tracks_;
    const ModFacts* mod_ = nullptr;
    bool anySnapshot_ = false;
    QList<DemoEvent> waitingLines_; // chat and prints, until the snapshot that shows them

    // Each event entity as the last snapshot showed it: an event is in the few snapshots of
    // its entity's short life and counts once.
    int snapshotsRead_ = 0;
    // The count of the snapshot in which each entity number last carried an event, or -1 for none
    // since the game state.
    std::array<int, MaxEntities> eventSeenIn_{};
    std::array<EventEntity, MaxEntities> eventSeen_{};
    std::array<PlayerTally, MaxClients> tallies_{};
};

// The first game state, or a new one within the recording: frames and baselines start over.
Step EventReader::gameStateStarts(const Protocol& protocol)
{
    if (snapshots_)
        snapshots_->startOver();
    else
        snapshots_.emplace(protocol);
    return Step::On;
}

// Replaces the match state and the mod's facts, while the events and tallies gathered so far run
// on across game states.
Step EventReader::gameState(const GameStateParts& parts)
{
    const GameState state = gameStateOf(parts);
    match_.emplace(state);
    result_.protocol = state.protocol->number;
    const QByteArray gameName = infoValue(state.serverInfo, "gamename");
    result_.gameName = gameText(gameName);
    result_.recordingClient = state.clientNumber;
    mod_ = &modFacts(state.protocol->number, gameName);
    // Zero would not do here: the first snapshot has count 1 and looks for 0 as the one before it,
    // so an unused entry would pass for one just seen.
    eventSeenIn_.fill(-1);
    if (tracks_)
        tracks_->gameState(state.clientNumber);
    return Step::On;
}

Step EventReader::snapshot(DemoMessage& message, const SnapshotStart& start)
{
    // When a snapshot yields nothing, no time is taken from it and the waiting lines wait for the
    // next.
    if (const std::optional<EventSnapshot> seen = snapshots_->read(message, start))
        take(*seen);
    return Step::On;
}

void EventReader::command(qint32, QByteArrayView text)
{
    const QList<QByteArray> words = commandWords(text);
    // Tracks get the time of the last snapshot before the command, whereas chat and prints take
    // that of the next one.
    if (tracks_)
        tracks_->command(words, result_.lastServerTime);
    if (std::optional<DemoEvent> print = printAnnouncement(words)) {
        // For a print, the killer fields hold the player named in its text; a negative number
        // means none was found.
        print->killer = playerNamedIn(print->text, match_->names());
        if (print->killer >= 0)
            print->killerName = gameText(match_->names()[print->killer]);
        waitingLines_.append(std::move(*print));
        return;
    }
    const std::optional<ChatLine> chat = chatLine(words, match_->names());
    if (!chat) {
        // What is neither an announcement nor chat goes to the match state, which later names,
        // teams and clocks are read from.
        match_->applyCommand(words);
        return;
    }
    DemoEvent event;
    event.kind = chat->team ? DemoEventKind::TeamChat : DemoEventKind::Chat;
    // Name and team are taken now, since a later command could change them before the snapshot
    // that gives the line its time.
    event.killer = chat->sender;
    event.killerName = gameText(chat->senderName);
    event.killerTeam = chat->sender >= 0 ? match_->team(chat->sender) : 0;
    event.text = gameText(chat->text);
    waitingLines_.append(event);
}

void EventReader::take(const EventSnapshot& snapshot)
{
    if (!anySnapshot_)
        result_.firstServerTime = snapshot.serverTime;
    anySnapshot_ = true;
    result_.lastServerTime = snapshot.serverTime;
    // Waiting lines go in before this snapshot's own events, so at equal times chat stands ahead
    // of kills in the list.
    for (DemoEvent& chat : waitingLines_)
        timed(std::move(chat), snapshot.serverTime);
    waitingLines_.clear();
    if (tracks_)
        tracks_->take(snapshot, *match_);

    ++snapshotsRead_;
    const auto obituary = quint32(mod_->eventBase + mod_->obituary);
    // A mod without popups has a negative number here, which becomes 4294967295 so that the test
    // below needs no case of its own.
    const auto popup =
        mod_->popupMessage >= 0 ? quint32(mod_->eventBase + mod_->popupMessage) : quint32(-1);
    for (const EventEntity& entity : snapshot.entities) {
        const quint32 type = entity[EventEntity::Type];
        if (type != obituary && type != popup)
            continue;
        const int number = entity.number;
        // An obituary in entity 70 during snapshots 5, 6 and 7 counts once: at 6 the stored count
        // is 5, at 7 it is 6, and the contents are equal. If it were missing from 6, the stored 5
        // would not match at 7 and it would count as new, as would any changed content.
        const bool shownBefore =
            eventSeenIn_[number] == snapshotsRead_ - 1 && eventSeen_[number] == entity;
        // Updated for repeats too; otherwise the third snapshot of the same event would find a gap
        // and count it again.
        eventSeenIn_[number] = snapshotsRead_;
        eventSeen_[number] = entity;
        if (shownBefore)
            continue;
        if (type == obituary)
            kill(entity, snapshot.serverTime);
        else if (std::optional<DemoEvent> announced = popupAnnouncement(entity, *match_))
            timed(std::move(*announced), snapshot.serverTime);
    }
}

// The match clock is worked out from the match state as it stands at the snapshot, not as it stood
// when the line arrived.
void EventReader::timed(DemoEvent event, qint32 serverTime)
{
    event.serverTime = serverTime;
    event.matchClock = match_->matchClock(serverTime);
    result_.events.append(std::move(event));
}

void EventReader::kill(const EventEntity& obituary, qint32 serverTime)
{
    // Kept unsigned, so a negative number turns into a huge one and a single comparison with
    // MaxClients rejects it.
    const quint32 victimField = obituary[mod_->victim];
    const quint32 killerField = obituary[mod_->killer];
    if (victimField >= quint32(MaxClients))
        return; // no obituary names anything but a client
    const int victim = int(victimField);
    DemoEvent event;
    event.serverTime = serverTime;
    event.matchClock = match_->matchClock(serverTime);
    event.victim = victim;
    event.killer = killerField < quint32(MaxClients) ? int(killerField) : -1; // else the world
    event.victimName = gameText(match_->names()[victim]);
    if (event.killer >= 0)
        event.killerName = gameText(match_->names()[event.killer]);
    event.meansOfDeath = int(obituary[mod_->meansOfDeath]);
    event.means = meansName(*mod_, event.meansOfDeath);
    event.headshot = mod_->headshotInLoopSound && obituary[EventEntity::LoopSound] != 0;

    const int team = match_->team(victim);
    event.victimTeam = team;
    event.killerTeam = event.killer >= 0 ? match_->team(event.killer) : 0;
    // Suicide is tested first, because a player who kills himself is also on his own team and
    // would otherwise count as a team kill. Only teams 1 and 2 can have team kills: two players
    // who both have team 0 give a plain Kill.
    if (event.killer < 0 || event.killer == victim)
        event.kind = DemoEventKind::Suicide;
    else if ((team == 1 || team == 2) && event.killerTeam == team)
        event.kind = DemoEventKind::TeamKill;
    else
        event.kind = DemoEventKind::Kill;

    // Every kind adds a death to the victim; a suicide adds nothing else, not even to the killer's
    // team kills.
    ++tally(victim).deaths;
    if (event.kind == DemoEventKind::Kill)
        ++tally(event.killer).kills;
    else if (event.kind == DemoEventKind::TeamKill)
        ++tally(event.killer).teamKills;
    result_.events.append(event);
}

// Writing the number marks the client as one that took part in an event, which is how finish()
// finds clients the match state does not list.
PlayerTally& EventReader::tally(int client)
{
    tallies_[client].clientNumber = client;
    return tallies_[client];
}

void EventReader::finish()
{
    if (tracks_)
        tracks_->finish();
    for (DemoEvent& chat : waitingLines_)
        timed(std::move(chat), result_.lastServerTime);
    waitingLines_.clear();
    result_.round = match_->roundResult();
    // The match state supplies the player and the tallies supply the counts. Setting the tally's
    // number to -1 afterwards keeps the next loop from adding the same client twice.
    for (PlayerTally player : match_->playersSeen()) {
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
    // The two loops append separately: if the first gives clients 0 and 4 and the second adds 2,
    // the sort makes it 0, 2, 4.
    std::sort(
        result_.players.begin(), result_.players.end(),
        [](const PlayerTally& a, const PlayerTally& b) { return a.clientNumber < b.clientNumber; });
}

} // namespace

// Deaths without another player behind them, such as those caused by the world, are suicides here
// and so count as kills too.
bool isKill(const DemoEvent& event)
{
    return event.kind == DemoEventKind::Kill || event.kind == DemoEventKind::TeamKill ||
           event.kind == DemoEventKind::Suicide;
}

namespace {

DemoEvents readEvents(const QByteArray& path, std::stop_token stop, Tracks* tracks)
{
    DemoEvents result;
    RecordWalker walker(path);
    // The reader holds arrays with an entry for each possible entity, so it lives on the heap
    // rather than the stack.
    const auto reader = std::make_unique<EventReader>(result, tracks);
    if (!walker.start(*reader))
        return DemoEvents();
    result.error = DemoEventsError::None;
    // A cancelled or damaged walk still goes on to finish(), so the events read up to that point
    // are returned along with the error. A cut-off file sets only its flag and leaves the error at
    // None.
    const WalkEnd end = walker.walk(*reader, std::move(stop));
    if (end == WalkEnd::Stopped)
        result.error = DemoEventsError::Cancelled;
    else if (end == WalkEnd::Damaged)
        result.error = DemoEventsError::Damaged;
    result.cutOff = end == WalkEnd::CutOff;
    result.readTo = walker.readTo();
    reader->finish();
    return result;
}

} // namespace

DemoEvents readDemoEvents(const QByteArray& path, std::stop_token stop)
{
    return readEvents(path, std::move(stop), nullptr);
}

DemoEvents readDemoEventsAndTracks(const QByteArray& path, Tracks& tracks, std::stop_token stop)
{
    return readEvents(path, std::move(stop), &tracks);
}

} // namespace krellix::demo
