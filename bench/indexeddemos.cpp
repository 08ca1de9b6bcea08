/*
 * Builds the demo with a given number by arithmetic alone, so the same number yields the same
 * record on every call. The details come first, and the events then copy their game name,
 * recording client and server times from them. Players are appended before the kills, because the
 * kills look up names and add to the tallies by player index. The number must not be negative: its
 * remainder serves as an index into the players.
 */
#include "bench/indexeddemos.h"

#include "core/library/pathdigest.h"

#include <iterator>

namespace krellix::bench {

namespace {

constexpr int NamePool = 2000;

const char* const Maps[] = {"oasis",    "radar",   "goldrush",  "battery",
                            "fueldump", "railgun", "adlernest", "supplydepot"};
const char* const Weapons[] = {
    "MP40",  "Thompson", "Sten",   "FG42", "Panzerfaust", "Mortar",    "Grenade",   "Knife",
    "Luger", "Colt",     "Garand", "K43",  "Dynamite",    "Airstrike", "Artillery", "Mobile MG42"};

QString playerName(int name)
{
    // 1234 becomes "^4player1234": the last digit of the number also follows the caret.
    return QStringLiteral("^%1player%2").arg(name % 10).arg(name);
}

} // namespace

store::IndexedDemo indexedDemoNumber(int demo)
{
    store::IndexedDemo indexed;
    indexed.digest = library::pathDigest("/demos/" + QByteArray::number(demo / 1000) + "/match" +
                                         QByteArray::number(demo) + ".dm_84");
    // The number is widened before it is multiplied, as 3 × 1,000,000,000 would already overflow
    // an int.
    indexed.stamp = {12'000'000 + demo, 1'700'000'000'000'000'000 + qint64(demo) * 1'000'000'000,
                     quint64(1000 + demo), 1'700'000'000'000'000'000};
    demo::DemoDetails& d = indexed.details;
    d.known = true;
    d.protocol = 84;
    d.map = QString::fromLatin1(Maps[demo % std::size(Maps)]);
    d.serverName = QStringLiteral("^1Clan ^7Cup %1").arg(demo % 100);
    d.gameName = d.modFolder = QStringLiteral("etpro");
    d.modVersion = QStringLiteral("3.2.6");
    d.recordingClient = demo % IndexedPlayers;
    d.firstServerTime = 10'000;
    // Lengths run from 5 to 29 minutes: demo 26 lasts 6 minutes and ends at 370,000.
    d.lastServerTime = 10'000 + 60'000 * (5 + demo % 25);
    d.recordedAt = QDateTime::fromSecsSinceEpoch(1'650'000'000 + qint64(demo) * 300);
    demo::DemoEvents& e = indexed.events;
    e.error = demo::DemoEventsError::None;
    e.protocol = 84;
    e.gameName = d.gameName;
    e.recordingClient = d.recordingClient;
    e.firstServerTime = qint32(d.firstServerTime);
    e.lastServerTime = qint32(d.lastServerTime);
    for (int p = 0; p < IndexedPlayers; ++p) {
        // The twelve names of a demo differ, since p * 13 reaches 143 at most, well below the
        // pool's size. As 7 shares no factor with 2,000, a library of 200,000 demos has each name
        // in 1,200 of them.
        const QString name = playerName((demo * 7 + p * 13) % NamePool);
        d.players.append({p, name, 1 + p % 2});
        e.players.append({p, name, 1 + p % 2, 0, 0});
    }
    d.recordedBy = d.players[d.recordingClient].name;
    quint32 random = quint32(demo) * 2654435761u + 1;
    for (int k = 0; k < IndexedKillsPerDemo; ++k) {
        // Unsigned arithmetic wraps at 32 bits by definition. The draws below shift the low bits
        // away, which repeat after short periods in such a generator.
        random = random * 1664525u + 1013904223u;
        demo::DemoEvent kill;
        kill.killer = int(random >> 8) % IndexedPlayers;
        // The step from killer to victim is 1 to 11, so nobody kills himself: killer 10 with a
        // remainder of 4 gives 15 % 12, victim 3.
        kill.victim = (kill.killer + 1 + int(random >> 16) % (IndexedPlayers - 1)) % IndexedPlayers;
        // Teams alternate with the player's index, so an even sum means the same team. With k % 50
        // there are at most four team kills in a demo.
        kill.kind = (kill.killer + kill.victim) % 2 == 0 && k % 50 == 0
                        ? demo::DemoEventKind::TeamKill
                        : demo::DemoEventKind::Kill;
        // The random part stays below 3,000 and the step is 7,000, so the kills are in ascending
        // order of time.
        kill.serverTime = qint32(d.firstServerTime + k * 7'000 + int(random >> 20) % 3000);
        kill.matchClock = 1'800'000 - (kill.serverTime - qint32(d.firstServerTime));
        const int weapon = int(random >> 12) % int(std::size(Weapons));
        kill.meansOfDeath = weapon + 1;
        kill.means = QString::fromLatin1(Weapons[weapon]);
        kill.killerName = d.players[kill.killer].name;
        kill.victimName = d.players[kill.victim].name;
        ++e.players[kill.killer].kills;
        ++e.players[kill.victim].deaths;
        e.events.append(kill);
    }
    // A match's objectives: dynamite planted and defused, a gate destroyed, a post built.
    const demo::ObjectiveAction announced[] = {
        demo::ObjectiveAction::Planted, demo::ObjectiveAction::Defused,
        demo::ObjectiveAction::Destroyed, demo::ObjectiveAction::Constructed};
    for (int a = 0; a < int(std::size(announced)); ++a) {
        demo::DemoEvent announcement;
        announcement.kind = demo::DemoEventKind::Announcement;
        announcement.objective = announced[a];
        announcement.team = 1 + a % 2;
        announcement.serverTime = qint32(d.firstServerTime + 60'000 + a * 300'000);
        announcement.text = QStringLiteral("Planted at the Main Gate.");
        e.events.append(announcement);
    }
    return indexed;
}

} // namespace krellix::bench
