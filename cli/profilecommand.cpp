/*
 * Gathers the figures of several recordings in one player table, then looks up one player and
 * prints the page as a single JSON object. Each file is read for its events and again for its
 * details, and both go into the table under the file's number. That number ties the parts
 * together: the table is filled with it, and the moments on the page lead back through it to a
 * file name. Problems with files are told on standard error and in the exit status, and the JSON
 * is printed even so.
 */
#include "cli/profilecommand.h"

#include "cli/jsonline.h"
#include "cli/output.h"
#include "core/demo/announcements.h"
#include "core/demo/demodetails.h"
#include "core/platform/systemtext.h"
#include "core/players/playertable.h"

namespace krellix {

namespace {

// As the commands that read events: 1 a file that is no recording, 3 one damaged.
enum ProfileExit
{
    AllRead = 0,
    SomeUnreadable = 1,
    SomeDamaged = 3,
};

// Adds its keys to the object already open, so the player as a whole and each map or month show
// the same set of figures.
void writeFigures(JsonLine& json, const players::PlayerFigures& figures)
{
    json.number("demos", figures.demos)
        .number("kills", figures.kills)
        .number("deaths", figures.deaths)
        .decimal("killsPerDeath", figures.killsPerDeath())
        .number("teamKills", figures.teamKills)
        .number("suicides", figures.suicides)
        .number("bestMultiKill", figures.bestMultiKill)
        .number("bestSpree", figures.bestSpree);
}

// The key names are parameters because one list type serves for weapons and for players: a weapon
// is written as {"weapon":…,"kills":…}, a victim as {"name":…,"kills":…}.
void writeTallies(JsonLine& json, const char* key, const char* nameKey, const char* countKey,
                  const QList<players::Tally>& tallies)
{
    json.beginArray(key);
    for (const players::Tally& tally : tallies)
        json.beginObject().text(nameKey, tally.name).number(countKey, tally.count).endObject();
    json.endArray();
}

// Unlike a tally, each part carries the full set of figures beside its name, which whatKey labels
// as "map" or "month".
void writeParts(JsonLine& json, const char* key, const char* whatKey,
                const QList<players::FiguresOf>& parts)
{
    json.beginArray(key);
    for (const players::FiguresOf& part : parts) {
        json.beginObject().text(whatKey, part.what);
        writeFigures(json, part.figures);
        json.endObject();
    }
    json.endArray();
}

QString kindName(players::MomentKind kind)
{
    switch (kind) {
    case players::MomentKind::MultiKill:
        return QStringLiteral("multikill");
    case players::MomentKind::Spree:
        return QStringLiteral("spree");
    case players::MomentKind::Objective:
        // Leaves the switch for the return below, which also gives a value outside the enum the
        // name "objective".
        break;
    }
    return QStringLiteral("objective");
}

// The files must be in the order in which they were numbered for the table, since each moment
// names its file by that number.
QByteArray profileJson(const QString& asked, const players::PlayerPage& page,
                       const QStringList& files)
{
    const players::PlayerRecord& record = page.record;
    JsonLine json;
    // An empty record has no name, so the one asked for is printed and the object still says whom
    // it is about.
    json.beginObject().text("name", record.name.isEmpty() ? asked : record.name);
    writeFigures(json, record.figures);
    writeTallies(json, "weapons", "weapon", "kills", record.weapons);
    writeParts(json, "maps", "map", page.maps);
    writeParts(json, "months", "month", page.months);
    writeTallies(json, "victims", "name", "kills", record.victims);
    writeTallies(json, "killers", "name", "kills", record.killers);
    json.beginArray("moments");
    for (const players::LibraryMoment& moment : page.moments) {
        // value() gives an empty string for a number outside the list instead of failing.
        json.beginObject()
            .text("file", files.value(moment.demo))
            .text("kind", kindName(moment.kind))
            .text("playerName", moment.player)
            .number("kills", moment.kills)
            .number("startServerTime", moment.startServerTime)
            .number("endServerTime", moment.endServerTime);
        // The team is written for objectives only, so it is missing from multi-kills and sprees.
        if (moment.kind == players::MomentKind::Objective)
            json.text("what", demo::objectiveActionName(moment.objective))
                .number("team", moment.team)
                .text("target", moment.target);
        json.endObject();
    }
    json.endArray();
    return json.endObject().bytes();
}

} // namespace

int runProfile(const QByteArray& name, const QList<QByteArray>& paths)
{
    int result = AllRead;
    players::PlayerTable table;
    QStringList files;
    for (const QByteArray& path : paths) {
        const demo::DemoEvents events = demo::readDemoEvents(path);
        if (!events.known()) {
            tellWhyUnreadable(path);
            result = SomeUnreadable;
        } else if (events.error == demo::DemoEventsError::Damaged) {
            tellAbout(path, "damaged at byte " + QByteArray::number(events.readTo) +
                                ": its kills before it count");
            // An earlier SomeUnreadable is kept, as it outranks damage.
            if (result == AllRead)
                result = SomeDamaged;
        }
        const demo::DemoDetails details = demo::readDemoDetails(path);
        // The size of the list before the append is this file's index: the first file is 0, the
        // second 1. Files that could not be read are entered too, so numbers and names stay in
        // step; skipping one in just one of the two places would give later moments the wrong
        // file.
        table.setDemo(
            qint32(files.size()), players::demoFiguresOf(events),
            {details.map, details.recordedAt, details.firstServerTime, details.lengthMs()});
        files.append(platform::decodeSystemText(path));
    }
    const QString asked = platform::decodeSystemText(name);
    // One bit for each file, all set. It can be sized only now that the loop has filled the list.
    QBitArray every(files.size(), true);
    const std::optional<players::PlayerPage> page =
        table.page(players::nameKey(asked), every, players::NameJoins());
    // A missing player is told but leaves the exit status as it was. An empty page is then printed
    // under the name asked for, so there is one line of JSON in this case too.
    if (!page)
        tellAbout(name, "no player of that name in these files");
    printLine(profileJson(asked, page.value_or(players::PlayerPage()), files));
    return result;
}

} // namespace krellix
