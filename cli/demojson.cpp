/*
 * Turns what was read from a recording into one compact JSON object, returned as bytes without a
 * line end. The details have a layout of their own, while the three outputs made from events share
 * an opening written by writeReading, which leaves the object open for the caller to add its part
 * and close. When nothing could be read the object is still complete, only shorter, so a consumer
 * has to look at "known" or "error" before expecting the other keys. The helpers write into the
 * JsonLine handed to them and keep no state.
 */
#include "cli/demojson.h"

#include "core/demo/announcements.h"
#include "core/demo/highlights.h"
#include "core/demo/scoreboard.h"

#include "cli/jsonline.h"

namespace krellix {

namespace {

// The switch has no default, so a compiler that checks switches over enums can point out a kind
// that has no name here. A value outside the enum gives an empty string.
QString kindName(demo::DemoEventKind kind)
{
    switch (kind) {
    case demo::DemoEventKind::Kill:
        return QStringLiteral("kill");
    case demo::DemoEventKind::TeamKill:
        return QStringLiteral("teamKill");
    case demo::DemoEventKind::Suicide:
        return QStringLiteral("suicide");
    case demo::DemoEventKind::Chat:
        return QStringLiteral("chat");
    case demo::DemoEventKind::TeamChat:
        return QStringLiteral("teamChat");
    case demo::DemoEventKind::Announcement:
        return QStringLiteral("announcement");
    }
    return {};
}

// Writes the keys common to all kinds first, then those of the event's own kind. The killer keys
// appear for chat and announcements too, so their presence does not mean a kill: a consumer has to
// go by "kind".
void writeEvent(JsonLine& json, const demo::DemoEvent& event)
{
    json.beginObject()
        .number("serverTime", event.serverTime)
        .number("matchClock", event.matchClock)
        .text("kind", kindName(event.kind))
        .number("killer", event.killer)
        .text("killerName", event.killerName);
    if (event.kind == demo::DemoEventKind::Chat || event.kind == demo::DemoEventKind::TeamChat) {
        json.text("text", event.text);
    } else if (event.kind == demo::DemoEventKind::Announcement) {
        json.text("what", demo::objectiveActionName(event.objective))
            .number("team", event.team)
            .text("target", event.target)
            .text("text", event.text);
    } else {
        // Kill, TeamKill and Suicide arrive here. So would a kind added later, which would print
        // victim keys until it got a branch of its own.
        json.number("victim", event.victim)
            .text("victimName", event.victimName)
            .number("meansOfDeath", event.meansOfDeath)
            .text("means", event.means)
            .boolean("headshot", event.headshot);
    }
    json.endObject();
}

// How far the recording was read, which every reading of its events prints first; false when
// the file gave no recording and nothing more is to be said.
bool writeReading(JsonLine& json, const QString& file, const demo::DemoEvents& events)
{
    // The object begun here stays open on both returns, so the caller must end it whatever the
    // result. With false the finished line holds just "file" and "error".
    json.beginObject().text("file", file).text("error", eventsErrorName(events.error));
    if (!events.known())
        return false;
    // A damaged recording whose events are known gets this far as well; the "error" written above
    // is what tells it from a whole one.
    json.boolean("cutOff", events.cutOff).number("readTo", events.readTo);
    return true;
}

// Each player's line of the scoreboard, by client number.
void writeScoreboard(JsonLine& json, const demo::DemoEvents& events)
{
    // Begins a keyed member, so the caller must have the outer object open and any array inside it
    // already ended.
    json.beginArray("players");
    for (const demo::ScoreLine& line : scoreboard(events)) {
        json.beginObject()
            .number("client", line.clientNumber)
            .text("name", line.name)
            .number("team", line.team)
            .number("kills", line.kills)
            .number("deaths", line.deaths)
            .number("teamKills", line.teamKills)
            .number("suicides", line.suicides)
            .number("bestSpree", line.bestSpree)
            .endObject();
    }
    json.endArray();
}

// The profile command writes the same three words from an enum of its own, so a spelling changed
// here has to be changed there too.
QString highlightKindName(demo::HighlightKind kind)
{
    switch (kind) {
    case demo::HighlightKind::MultiKill:
        return QStringLiteral("multikill");
    case demo::HighlightKind::Spree:
        return QStringLiteral("spree");
    case demo::HighlightKind::Objective:
        return QStringLiteral("objective");
    }
    return {};
}

} // namespace

// The positions command prints these words as well, so a change shows in its output and not just
// in the outputs built here.
QString eventsErrorName(demo::DemoEventsError error)
{
    switch (error) {
    case demo::DemoEventsError::None:
        return QStringLiteral("none");
    case demo::DemoEventsError::NotARecording:
        return QStringLiteral("notARecording");
    case demo::DemoEventsError::Damaged:
        return QStringLiteral("damaged");
    case demo::DemoEventsError::Cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

QByteArray detailsJson(const QString& file, const demo::DemoDetails& details)
{
    JsonLine json;
    json.beginObject().text("file", file).boolean("known", details.known);
    // Without known details the object ends after two keys, as in {"file":"a","known":false},
    // rather than showing zeros that could be taken for real values.
    if (details.known) {
        json.number("protocol", details.protocol)
            .text("map", details.map)
            .text("serverName", details.serverName)
            .text("gameName", details.gameName)
            .text("modFolder", details.modFolder)
            .text("modVersion", details.modVersion)
            .number("recordingClient", details.recordingClient)
            .text("recordedBy", details.recordedBy)
            .beginArray("players");
        for (const demo::DemoPlayer& player : details.players) {
            json.beginObject()
                .number("client", player.clientNumber)
                .text("name", player.name)
                .number("team", player.team)
                .endObject();
        }
        // The recording time is turned to UTC before it is written, so the text does not depend on
        // the time zone of the machine. An invalid time becomes an empty string; the key is there
        // all the same.
        json.endArray()
            .number("firstServerTime", details.firstServerTime)
            .number("lastServerTime", details.lastServerTime)
            .number("lengthMs", details.lengthMs())
            .boolean("cutOff", details.cutOff)
            .text("recordedAt", details.recordedAt.toUTC().toString(Qt::ISODateWithMs));
    }
    return json.endObject().bytes();
}

QByteArray highlightsJson(const QString& file, const demo::DemoEvents& events)
{
    JsonLine json;
    if (writeReading(json, file, events)) {
        json.beginArray("highlights");
        for (const demo::Highlight& highlight : findHighlights(events, true)) {
            json.beginObject()
                .text("kind", highlightKindName(highlight.kind))
                .number("player", highlight.player)
                .text("playerName", highlight.playerName)
                .number("team", highlight.team)
                .number("kills", highlight.kills())
                .number("startServerTime", highlight.startServerTime)
                .number("endServerTime", highlight.endServerTime);
            // These three keys are left out for multi-kills and sprees, so a consumer must not
            // expect them before checking "kind".
            if (highlight.kind == demo::HighlightKind::Objective)
                json.text("what", demo::objectiveActionName(highlight.objective))
                    .text("target", highlight.target)
                    .text("text", highlight.text);
            // Plain numbers without keys, as elements of an array: [4,7,9].
            json.beginArray("events");
            for (int index : highlight.events)
                json.number(index);
            json.endArray().endObject();
        }
        json.endArray();
    }
    // Ends the object that writeReading began, which is open here whether or not the branch ran.
    return json.endObject().bytes();
}

QByteArray scoresJson(const QString& file, const demo::DemoEvents& events)
{
    JsonLine json;
    if (writeReading(json, file, events))
        writeScoreboard(json, events);
    return json.endObject().bytes();
}

QByteArray eventsJson(const QString& file, const demo::DemoEvents& events)
{
    JsonLine json;
    if (writeReading(json, file, events)) {
        json.number("protocol", events.protocol)
            .text("gameName", events.gameName)
            .number("recordingClient", events.recordingClient)
            .number("firstServerTime", events.firstServerTime)
            .number("lastServerTime", events.lastServerTime)
            .beginArray("events");
        for (const demo::DemoEvent& event : events.events)
            writeEvent(json, event);
        // The array has to end before the scoreboard is written, or "players" would land inside
        // "events" as a keyed member of an array, which is not JSON.
        json.endArray();
        writeScoreboard(json, events);
    }
    return json.endObject().bytes();
}

} // namespace krellix
