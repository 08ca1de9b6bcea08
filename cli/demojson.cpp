#include "cli/demojson.h"

#include "core/highlights.h"
#include "core/scoreboard.h"

#include <QJsonArray>

namespace krellix {

namespace {

QString kindName(DemoEventKind kind)
{
    switch (kind) {
    case DemoEventKind::Kill:
        return QStringLiteral("kill");
    case DemoEventKind::TeamKill:
        return QStringLiteral("teamKill");
    case DemoEventKind::Suicide:
        return QStringLiteral("suicide");
    case DemoEventKind::Chat:
        return QStringLiteral("chat");
    case DemoEventKind::TeamChat:
        return QStringLiteral("teamChat");
    }
    return {};
}

QString errorName(DemoEventsError error)
{
    switch (error) {
    case DemoEventsError::None:
        return QStringLiteral("none");
    case DemoEventsError::NotARecording:
        return QStringLiteral("notARecording");
    case DemoEventsError::Damaged:
        return QStringLiteral("damaged");
    case DemoEventsError::Cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

QJsonObject eventJson(const DemoEvent& event)
{
    QJsonObject object{{"serverTime", event.serverTime},
                       {"matchClock", event.matchClock},
                       {"kind", kindName(event.kind)},
                       {"killer", event.killer},
                       {"killerName", event.killerName}};
    if (event.kind == DemoEventKind::Chat || event.kind == DemoEventKind::TeamChat) {
        object.insert("text", event.text);
    } else {
        object.insert("victim", event.victim);
        object.insert("victimName", event.victimName);
        object.insert("meansOfDeath", event.meansOfDeath);
        object.insert("means", event.means);
        object.insert("headshot", event.headshot);
    }
    return object;
}

// How far the recording was read, which every reading of its events prints first.
QJsonObject readingJson(const QString& file, const DemoEvents& events)
{
    QJsonObject object{{"file", file}, {"error", errorName(events.error)}};
    if (!events.known())
        return object;
    object.insert("cutOff", events.cutOff);
    object.insert("readTo", events.readTo);
    return object;
}

// Each player's line of the scoreboard, by client number.
QJsonArray scoreboardJson(const DemoEvents& events)
{
    QJsonArray players;
    for (const ScoreLine& line : scoreboard(events))
        players.append(QJsonObject{{"client", line.clientNumber},
                                   {"name", line.name},
                                   {"team", line.team},
                                   {"kills", line.kills},
                                   {"deaths", line.deaths},
                                   {"teamKills", line.teamKills},
                                   {"suicides", line.suicides},
                                   {"bestSpree", line.bestSpree}});
    return players;
}

QString highlightKindName(HighlightKind kind)
{
    switch (kind) {
    case HighlightKind::MultiKill:
        return QStringLiteral("multikill");
    case HighlightKind::Spree:
        return QStringLiteral("spree");
    }
    return {};
}

} // namespace

QJsonObject detailsJson(const QString& file, const DemoDetails& details)
{
    QJsonObject object{{"file", file}, {"known", details.known}};
    if (!details.known)
        return object;
    QJsonArray players;
    for (const DemoPlayer& player : details.players)
        players.append(QJsonObject{
            {"client", player.clientNumber}, {"name", player.name}, {"team", player.team}});
    object.insert("protocol", details.protocol);
    object.insert("map", details.map);
    object.insert("serverName", details.serverName);
    object.insert("gameName", details.gameName);
    object.insert("modFolder", details.modFolder);
    object.insert("modVersion", details.modVersion);
    object.insert("recordingClient", details.recordingClient);
    object.insert("recordedBy", details.recordedBy);
    object.insert("players", players);
    object.insert("firstServerTime", details.firstServerTime);
    object.insert("lastServerTime", details.lastServerTime);
    object.insert("lengthMs", details.lengthMs());
    object.insert("recordedAt", details.recordedAt.toUTC().toString(Qt::ISODateWithMs));
    return object;
}

QJsonObject highlightsJson(const QString& file, const DemoEvents& events)
{
    QJsonObject object = readingJson(file, events);
    if (!events.known())
        return object;
    QJsonArray list;
    for (const Highlight& highlight : findHighlights(events, true)) {
        QJsonArray indexes;
        for (int index : highlight.events)
            indexes.append(index);
        list.append(QJsonObject{{"kind", highlightKindName(highlight.kind)},
                                {"player", highlight.player},
                                {"playerName", highlight.playerName},
                                {"team", highlight.team},
                                {"kills", highlight.kills()},
                                {"startServerTime", highlight.startServerTime},
                                {"endServerTime", highlight.endServerTime},
                                {"events", indexes}});
    }
    object.insert("highlights", list);
    return object;
}

QJsonObject scoresJson(const QString& file, const DemoEvents& events)
{
    QJsonObject object = readingJson(file, events);
    if (!events.known())
        return object;
    object.insert("players", scoreboardJson(events));
    return object;
}

QJsonObject eventsJson(const QString& file, const DemoEvents& events)
{
    QJsonObject object = readingJson(file, events);
    if (!events.known())
        return object;
    QJsonArray list;
    for (const DemoEvent& event : events.events)
        list.append(eventJson(event));
    object.insert("protocol", events.protocol);
    object.insert("gameName", events.gameName);
    object.insert("recordingClient", events.recordingClient);
    object.insert("firstServerTime", events.firstServerTime);
    object.insert("lastServerTime", events.lastServerTime);
    object.insert("events", list);
    object.insert("players", scoreboardJson(events));
    return object;
}

} // namespace krellix
