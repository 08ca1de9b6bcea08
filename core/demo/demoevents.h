#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <stop_token>

namespace krellix::demo {

enum class DemoEventKind
{
    Kill,     // one player killed another of the other team
    TeamKill, // one player killed a team mate
    Suicide,  // a player killed themselves, or the world killed them
    Chat,
    TeamChat,
    Announcement, // the game announced what happened to an objective
};

// What an announcement says happened to an objective.
enum class ObjectiveAction
{
    None,
    Planted,     // dynamite planted
    Defused,     // dynamite defused
    Constructed, // built
    Damaged,
    Destroyed,
    Taken,    // an objective stolen or taken
    Returned, // a stolen objective brought back
    Secured,  // a stolen objective brought where it had to go
    Captured, // a flag or a spawn point captured
};

// One moment of a recording, in the order the recording holds them.
struct DemoEvent
{
    qint32 serverTime = 0;  // the snapshot's clock in ms: what the game's exec_at_time takes
    qint32 matchClock = -1; // ms left on the match clock as the game shows it; -1 when unknown
    DemoEventKind kind = DemoEventKind::Kill;
    // Client number; -1 for the world (kills), the console (chat) or an announcement that names
    // nobody.
    int killer = -1;
    int victim = -1;    // client number; -1 for chat
    QString killerName; // colour codes kept, as the game stores them; the sender for chat, the
                        // player an announcement names
    QString victimName;
    // The game's team numbers of the killer (or who chatted) and the victim at that moment; 0 for
    // none, the world and the console.
    int killerTeam = 0;
    int victimTeam = 0;
    int meansOfDeath = -1; // the mod's own number
    QString means;         // a readable weapon name, as the mod names it
    bool headshot = false; // only mods that write it
    QString text;          // chat and announcements: the line, colour codes kept
    // Announcements only: what happened, the team that did it (1 Axis, 2 Allies, 0 not
    // known) and the objective's name where the game names it.
    ObjectiveAction objective = ObjectiveAction::None;
    int team = 0;
    QString target;

    bool operator==(const DemoEvent&) const = default;
};

// Kills, team kills and deaths by the world or one's own hand: neither chat nor announcements.
bool isKill(const DemoEvent& event);

// Each player's kills and deaths over the whole recording.
struct PlayerTally
{
    int clientNumber = -1;
    QString name; // colour codes kept
    int team = 0;
    int kills = 0;     // of players of another team, or of anyone without teams
    int deaths = 0;    // however they came
    int teamKills = 0; // of team mates

    bool operator==(const PlayerTally&) const = default;
};

// Why a recording was not read to its end; what was decoded before stays.
enum class DemoEventsError
{
    None,
    NotARecording, // not a file, unreadable, or no game state first
    Damaged,       // a record or message that cannot be parsed, after the events kept
    Cancelled,
};

// The round's result as far as the recording tells it.
struct RoundResult
{
    // The team that won (the game's team number), once the game ended the round; 0 before, and
    // when it names none.
    int winner = 0;
    // The scores of teams 1 and 2 where the game keeps them (the other games of the family; in
    // their free-for-all the two best players'); none when not told.
    std::array<std::optional<int>, 2> scores;

    bool operator==(const RoundResult&) const = default;
};

struct DemoEvents
{
    DemoEventsError error = DemoEventsError::NotARecording;
    int protocol = 0;
    QString gameName; // the mod as the game state names it
    int recordingClient = -1;
    qint32 firstServerTime = 0; // of the first snapshot the game would show
    qint32 lastServerTime = 0;
    // The file ends without the end marker, between records or inside one (the game stopped
    // while recording): every whole record was read, and that is not damage.
    bool cutOff = false;
    qint64 readTo = 0; // where the reading stopped: the end of the last whole record read
    QList<DemoEvent> events;
    QList<PlayerTally> players; // every client seen, by client number
    RoundResult round;          // as the recording last told it

    bool known() const { return error != DemoEventsError::NotARecording; }
};

// Raised whenever a change of the reading changes what a recording gives, so that whatever was
// kept from an older reading (the library index) is read again.
constexpr int EventReaderVersion = 4;

// Decodes every snapshot and server command of the recording at `path` (its bytes as the
// system knows them) and gives its kills, chat lines and objective announcements. Checks `stop` as
// it goes.
DemoEvents readDemoEvents(const QByteArray& path, std::stop_token stop = {});

struct Tracks;

// The same, and from the same reading where every player stood in each snapshot, into `tracks`.
DemoEvents readDemoEventsAndTracks(const QByteArray& path, Tracks& tracks,
                                   std::stop_token stop = {});

} // namespace krellix::demo
