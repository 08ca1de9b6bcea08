/*
 * Turns what was read from a demo into the flat facts a search matches against. The details alone
 * give map, server, mod, players and times; the second overload starts from those and adds what
 * the events tell: kills, deaths, weapons, team kills, objectives and the best highlights. Names
 * from both sources go through searchedName, so one player gets the same text in the lists and the
 * hashes.
 */
#include "core/store/searchfacts.h"

#include "core/demo/announcements.h"
#include "core/demo/highlights.h"
#include "core/demo/teams.h"

#include <algorithm>

namespace krellix::store {

QString searchedName(const QString& name, int clientNumber)
{
    return demo::isNameless(name) ? demo::clientName(clientNumber) : name;
}

DemoSearchFacts searchFactsOf(const demo::DemoDetails& details)
{
    DemoSearchFacts facts;
    // Unknown details leave the struct's defaults, among them a length of -1.
    if (!details.known)
        return facts;
    facts.map = details.map;
    facts.server = details.serverName;
    facts.mod = details.gameName;
    facts.modFolder = details.modFolder;
    for (const demo::DemoPlayer& player : details.players)
        facts.players.append(searchedName(player.name, player.clientNumber));
    facts.lengthMs = details.lengthMs();
    facts.firstServerTime = details.firstServerTime;
    facts.recordedAt = details.recordedAt;
    return facts;
}

DemoSearchFacts searchFactsOf(const demo::DemoDetails& details, const demo::DemoEvents& events)
{
    DemoSearchFacts facts = searchFactsOf(details);
    facts.indexed = true;
    facts.figures = players::demoFiguresOf(events);
    for (const demo::PlayerTally& player : events.players) {
        const QString name = searchedName(player.name, player.clientNumber);
        // Tallies can name players the details lack; a name already listed is not added again.
        if (!facts.players.contains(name))
            facts.players.append(name);
        if (player.kills > 0)
            facts.killers.append(name);
        if (player.deaths > 0)
            facts.victims.append(name);
    }
    for (const demo::DemoEvent& event : events.events) {
        if (isKill(event) && !facts.weapons.contains(event.means))
            facts.weapons.append(event.means);
        facts.teamKill = facts.teamKill || event.kind == demo::DemoEventKind::TeamKill;
        if (event.kind == demo::DemoEventKind::Announcement) {
            facts.objective = true;
            facts.dynamite = facts.dynamite || demo::isDynamite(event.objective);
        }
    }
    for (const demo::Highlight& highlight : findHighlights(events)) {
        if (highlight.kind == demo::HighlightKind::Objective)
            continue;
        const auto player = std::find_if(
            events.players.cbegin(), events.players.cend(),
            [&](const demo::PlayerTally& tally) { return tally.clientNumber == highlight.player; });
        if (player == events.players.cend())
            continue;
        QHash<QString, int>& best =
            highlight.kind == demo::HighlightKind::Spree ? facts.sprees : facts.multiKills;
        const QString name = searchedName(player->name, player->clientNumber);
        // value() gives 0 for a name not yet there, so the first highlight is stored as it is;
        // sprees of 5 and then 3 leave 5. Clients sharing a name share one entry.
        best[name] = qMax(best.value(name), highlight.kills());
    }
    return facts;
}

} // namespace krellix::store
