/*
 * Turns two sources of news about objectives into announcement events: popup entities, whose
 * numbers say what happened, and prints, whose wording has to be searched. popupAnnouncement goes
 * by the popup's type and takes names from the match state. printAnnouncement finds the action by
 * keyword first, because actingTeamOf needs it to tell whether a team named in the text did the
 * deed or owns the thing. Both build their event through announcement() and return nothing for
 * input that fits no known case. Searches run on text without its colour codes, while the event
 * keeps the text as gameText gives it.
 */
#include "core/demo/announcements.h"

#include "core/demo/colourcodes.h"
#include "core/demo/gametext.h"

#include <array>
#include <utility>

namespace krellix::demo {

namespace {

// The game's popup message types (popupMessageType_t) that concern objectives.
enum PopupType : int
{
    PopupDynamite = 0,
    PopupConstruction = 1,
    PopupObjective = 5,
    PopupDestruction = 6,
};

constexpr int Axis = 1;
constexpr int Allies = 2;

int teamOrNone(qint32 team)
{
    // The number comes from the recording and may be anything; what is neither team becomes 0, for
    // none.
    return team == Axis || team == Allies ? team : 0;
}

// The game names objectives "the Depot Gate"; a line that says what happened reads better
// with the name alone.
QString objectiveName(const QByteArray& name)
{
    QString text = gameText(name).trimmed();
    // The blank is part of the test, so "Theatre" stays whole while "the Depot Gate" loses four
    // characters and becomes "Depot Gate".
    if (text.startsWith(u"the ", Qt::CaseInsensitive))
        text.remove(0, 4);
    return text;
}

DemoEvent announcement(ObjectiveAction action, int team, QString target, QString text)
{
    DemoEvent event;
    event.kind = DemoEventKind::Announcement;
    event.objective = action;
    event.team = team;
    event.target = std::move(target);
    event.text = std::move(text);
    return event;
}

} // namespace

std::optional<DemoEvent> popupAnnouncement(const EventEntity& popup, const MatchState& match)
{
    // The effect times are the game's signed ints.
    const auto type = qint32(popup[EventEntity::Effect1]);
    // The meaning of these two depends on the type: for most, `how` picks the deed, but for
    // PopupObjective it is the team, and the deed is in Density.
    const auto how = qint32(popup[EventEntity::Effect2]);
    const auto which = qint32(popup[EventEntity::Effect3]);
    // Looked up before the type is known. For PopupObjective, and for a map's own construction
    // message, `which` counts among the message strings instead, and those cases leave this name
    // alone.
    const QByteArray objective = match.objectiveName(which);
    const QString target = objectiveName(objective);
    // Keeps the article that `target` drops: for "the Depot Gate" the text reads "Planted at the
    // Depot Gate." and the target "Depot Gate".
    const QString named = gameText(objective);
    switch (type) {
    case PopupDynamite:
        if (how != 0 && how != 1)
            return std::nullopt;
        // teamNum: the team of the engineer who planted or defused it.
        return announcement(
            how == 0 ? ObjectiveAction::Planted : ObjectiveAction::Defused,
            teamOrNone(qint32(popup[EventEntity::Team])), target,
            (how == 0 ? QStringLiteral("Planted at %1.") : QStringLiteral("Defused at %1."))
                .arg(named));
    case PopupConstruction:
        // density: the team of the engineer who built it; -1 a message of the map's own.
        if (how == -1)
            return announcement(ObjectiveAction::Constructed,
                                teamOrNone(qint32(popup[EventEntity::Density])), QString(),
                                gameText(match.gameString(which)));
        if (how != 0)
            return std::nullopt;
        return announcement(ObjectiveAction::Constructed,
                            teamOrNone(qint32(popup[EventEntity::Density])), target,
                            QStringLiteral("%1 has been constructed.").arg(named));
    case PopupDestruction:
        if (how != 0 && how != 1)
            return std::nullopt;
        return announcement(how == 0 ? ObjectiveAction::Damaged : ObjectiveAction::Destroyed,
                            teamOrNone(qint32(popup[EventEntity::Team])), target,
                            (how == 0 ? QStringLiteral("%1 has been damaged.")
                                      : QStringLiteral("%1 has been destroyed."))
                                .arg(named));
    case PopupObjective: {
        // density 0: stolen, 1: returned; effect2Time: the team that did it; effect3Time: the
        // objective's name among the message strings.
        const auto stolen = qint32(popup[EventEntity::Density]);
        if (stolen != 0 && stolen != 1)
            return std::nullopt;
        // Any value but 2 counts as Axis, so the team here is never 0, unlike one from teamOrNone.
        const int team = how == Allies ? Allies : Axis; // as the game's client reads it
        const QByteArray name = match.gameString(which);
        // One arg() call fills both places in a single pass, so a "%1" within the objective's name
        // is not taken for a place to fill.
        return announcement(
            stolen == 0 ? ObjectiveAction::Taken : ObjectiveAction::Returned, team,
            objectiveName(name),
            (stolen == 0 ? QStringLiteral("%1 have stolen %2!")
                         : QStringLiteral("%1 have returned %2!"))
                .arg(team == Allies ? QStringLiteral("Allies") : QStringLiteral("Axis"),
                     gameText(name)));
    }
    default:
        return std::nullopt;
    }
}

std::optional<DemoEvent> printAnnouncement(const QList<QByteArray>& words)
{
    if (words.isEmpty())
        return std::nullopt;
    // cpmi puts the icon's number before the text.
    const qsizetype at = words[0] == "cpmi" ? 2 : 1;
    // The text is words[at], so there must be more than `at` words: "cpmi 5" has two, `at` is 2,
    // and it gives nothing.
    if ((words[0] != "cp" && words[0] != "cpm" && words[0] != "cpmi") || words.size() <= at)
        return std::nullopt;
    // A print of several lines reads as one.
    const QString text = gameText(words[at]).simplified();
    const ObjectiveAction action = objectiveOfText(text);
    if (action == ObjectiveAction::None)
        return std::nullopt;
    // The target stays empty, as the objective's name cannot be told from the rest of the
    // sentence.
    return announcement(action, actingTeamOf(text, action), QString(), text);
}

ObjectiveAction objectiveOfText(QStringView text)
{
    // In this order: "dynamite planted ... defused" was defused, "destroyed ... rebuilt" is
    // about what was destroyed.
    static const struct
    {
        QStringView word;
        ObjectiveAction action;
    } words[] = {
        {u"defused", ObjectiveAction::Defused},
        {u"disarmed", ObjectiveAction::Defused},
        {u"planted", ObjectiveAction::Planted},
        {u"destroyed", ObjectiveAction::Destroyed},
        {u"breached", ObjectiveAction::Destroyed},
        {u"damaged", ObjectiveAction::Damaged},
        {u"constructed", ObjectiveAction::Constructed},
        {u"built", ObjectiveAction::Constructed},
        {u"repaired", ObjectiveAction::Constructed},
        {u"stolen", ObjectiveAction::Taken},
        {u"taken", ObjectiveAction::Taken},
        {u"returned", ObjectiveAction::Returned},
        {u"secured", ObjectiveAction::Secured},
        {u"escaped", ObjectiveAction::Secured},
        {u"transmitted", ObjectiveAction::Secured},
        {u"captured", ObjectiveAction::Captured},
        {u"reclaimed", ObjectiveAction::Captured},
    };
    const QString plain = colourless(text);
    for (const auto& [word, action] : words) {
        // Finds a word inside a longer one too: "rebuilt" holds "built" and gives Constructed,
        // unless a word higher in the table is found first.
        if (plain.contains(word, Qt::CaseInsensitive))
            return action;
    }
    return ObjectiveAction::None;
}

int playerNamedIn(QStringView text, const std::array<QByteArray, MaxClients>& names)
{
    constexpr qsizetype ShortestName = 3;
    const QString plain = colourless(text).trimmed();
    int named = -1;
    // One below the shortest length, so that the strict comparison in the loop admits names of
    // three characters and afterwards only longer ones. With players "Max" and "Maxim", a text
    // starting with "Maxim" names the second in either order; of two equal names the lower client
    // number stays.
    qsizetype longest = ShortestName - 1;
    for (int client = 0; client < MaxClients; ++client) {
        if (names[client].isEmpty())
            continue;
        // Stripped as the text is, or a name with colour codes would not match. Length is measured
        // on the stripped name, so the codes do not count towards the three characters.
        const QString name = colourless(gameText(names[client])).trimmed();
        if (name.size() > longest && plain.startsWith(name)) {
            named = client;
            longest = name.size();
        }
    }
    return named;
}

QString objectiveActionName(ObjectiveAction action)
{
    // Without a default label, compilers can warn about an action added to the enum but not here;
    // the return after the switch answers values outside the enum.
    switch (action) {
    case ObjectiveAction::None:
        return {};
    case ObjectiveAction::Planted:
        return QStringLiteral("planted");
    case ObjectiveAction::Defused:
        return QStringLiteral("defused");
    case ObjectiveAction::Constructed:
        return QStringLiteral("constructed");
    case ObjectiveAction::Damaged:
        return QStringLiteral("damaged");
    case ObjectiveAction::Destroyed:
        return QStringLiteral("destroyed");
    case ObjectiveAction::Taken:
        return QStringLiteral("taken");
    case ObjectiveAction::Returned:
        return QStringLiteral("returned");
    case ObjectiveAction::Secured:
        return QStringLiteral("secured");
    case ObjectiveAction::Captured:
        return QStringLiteral("captured");
    }
    return {};
}

bool isDynamite(ObjectiveAction action)
{
    return action == ObjectiveAction::Planted || action == ObjectiveAction::Defused;
}

int actingTeamOf(QStringView text, ObjectiveAction action)
{
    const QString plain = colourless(text);
    struct Named
    {
        qsizetype at = -1;
        qsizetype end = -1;
        int team = 0;
    } first;
    for (const auto& [word, team] :
         {std::pair(u"axis", Axis), std::pair(u"allies", Allies), std::pair(u"allied", Allies)}) {
        // The earliest mention wins, whatever the order of the list: in "Allies have stolen the
        // Axis plans", Axis is found first at 23, then Allies at 0 replaces it.
        const qsizetype at = plain.indexOf(QStringView(word), 0, Qt::CaseInsensitive);
        if (at >= 0 && (first.at < 0 || at < first.at))
            first = {at, at + QStringView(word).size(), team};
    }
    if (first.at < 0)
        return 0;
    // "Allies have destroyed ...", "Axis team has built ...": the team that did it.
    QStringView rest = QStringView(plain).sliced(first.end).trimmed();
    // Drops "team" and its blank so that the verb comes first: "Axis team has built" leaves "has
    // built", and Axis did it.
    if (rest.startsWith(u"team ", Qt::CaseInsensitive))
        rest = rest.sliced(5);
    // The verb must follow the team directly. In "the Allied Command Post has been destroyed" the
    // rest starts with "Command", so the Allies are taken for the owner and the switch below
    // decides.
    if (rest.startsWith(u"have ", Qt::CaseInsensitive) ||
        rest.startsWith(u"has ", Qt::CaseInsensitive))
        return first.team;
    // Else the team owns what the text names: the other one destroys or steals it, its own
    // builds, defends or brings it back.
    switch (action) {
    // Deeds done to the other side's property: with Destroyed, that Command Post of the Allies (2)
    // gives Axis (1).
    case ObjectiveAction::Planted:
    case ObjectiveAction::Damaged:
    case ObjectiveAction::Destroyed:
    case ObjectiveAction::Taken:
    case ObjectiveAction::Captured:
        return first.team == Axis ? Allies : Axis;
    default:
        return first.team;
    }
}

} // namespace krellix::demo
