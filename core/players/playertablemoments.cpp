// The moments of the library, as the player table finds them.

#include "core/demo/announcements.h"
#include "core/players/playertable.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace krellix::players {

// Turns the numbers of a stored moment back into names. The vectors are indexed without a range
// check, so playerOf, by spelling, and shown, by key, must come from playersOf() and
// shownSpellings() with the table unchanged since.
LibraryMoment PlayerTable::momentOf(qint32 demo, const StoredMoment& stored,
                                    const std::vector<Id>& playerOf,
                                    const std::vector<Id>& shown) const
{
    const Demo& d = demos_[size_t(demo)];
    LibraryMoment moment;
    moment.demo = demo;
    moment.kind = MomentKind(stored.kind);
    // A negative line is a moment without a player: its name and key stay empty.
    if (stored.line >= 0) {
        const Id spelling = lines_[d.firstLine + quint32(stored.line)].name;
        const Id player = playerOf[spelling];
        // The player appears under the spelling seen in the most demos; where there is none to
        // show, the spelling of this demo's own line stands in.
        moment.player = shown[player] != None ? spellings_[shown[player]] : spellings_[spelling];
        moment.playerKey = keys_[player];
    }
    moment.kills = stored.kills;
    moment.startServerTime = stored.startServerTime;
    moment.endServerTime = stored.endServerTime;
    moment.objective = demo::ObjectiveAction(stored.objective);
    moment.team = stored.team;
    // The kind decides how detail is read: as the index of a text here, as weapon bits for the
    // other kinds. Weapon bits taken for an index would reach outside texts_.
    if (moment.kind == MomentKind::Objective && stored.detail != None)
        moment.target = texts_[Id(stored.detail)];
    // Bit w stands for the demo's weapon w, so a detail of 5 (binary 101) gives weapons 0 and 2.
    // The bound of 64 keeps the shift within the width of detail; later weapons have no bit.
    for (int w = 0; moment.kind != MomentKind::Objective && w < d.weapons && w < 64; ++w)
        if (stored.detail >> w & 1)
            moment.weapons.append(texts_[weaponIds_[d.firstWeapon + quint32(w)]]);
    if (d.map != None)
        moment.map = texts_[d.map];
    moment.demoStart = d.firstServerTime;
    moment.demoLengthMs = d.lengthMs;
    if (d.recordedAtKnown)
        moment.recordedAt = QDateTime::fromMSecsSinceEpoch(d.recordedAtMs);
    return moment;
}

// Scans the chosen demos into small Found records, puts the first `most` in order and builds full
// moments for those alone, so texts are not copied for moments that are merely counted.
MomentList PlayerTable::moments(const QBitArray& demos, const MomentFilter& filter,
                                const NameJoins& joins, MomentOrder order, qsizetype most) const
{
    MomentList list;
    if (!filter.asksAny())
        return list;
    // Which keys and which weapons the filter's words name, each looked at once.
    const auto holdsAll = [](const QString& text, const QStringList& words) {
        // Case matters to contains(), so the words must already be written as the keys are. With
        // no words this holds for any text.
        return std::all_of(words.begin(), words.end(),
                           [&](const QString& word) { return text.contains(word); });
    };
    std::vector<bool> namedKey(keys_.size());
    for (Id key = 0; key < Id(keys_.size()); ++key)
        namedKey[key] = !keys_[key].isEmpty() && holdsAll(keys_[key], filter.players);
    // One row per word, so the scan below looks a weapon up by its text number and compares no
    // strings. Maps and targets share texts_ and get flags too, but only weapon numbers are looked
    // up.
    std::vector<std::vector<bool>> weaponNamed; // by word, by text
    for (const QString& word : filter.weapons) {
        std::vector<bool>& named = weaponNamed.emplace_back(texts_.size());
        for (Id text = 0; text < Id(texts_.size()); ++text)
            named[text] = texts_[text].toCaseFolded().contains(word);
    }
    // Those found, by the demo and the moment's place in moments_; only the first few become
    // moments of the list.
    struct Found
    {
        qint64 recordedAtMs;
        qint32 start;
        quint16 kills;
        qint32 demo;
        quint32 moment;
    };
    std::vector<Found> found;
    // The bits and the table may differ in length; only demos that both have are looked at, which
    // keeps testBit() in range.
    const qint32 end = qint32(std::min<qsizetype>(demos.size(), qsizetype(demos_.size())));
    for (qint32 demo = 0; demo < end; ++demo) {
        const Demo& d = demos_[size_t(demo)];
        if (!d.set || !demos.testBit(demo))
            continue;
        for (quint32 m = d.firstMoment; m < d.firstMoment + d.moments; ++m) {
            const StoredMoment& moment = moments_[m];
            const bool asked = [&] {
                switch (MomentKind(moment.kind)) {
                case MomentKind::MultiKill:
                    // A threshold of 0 leaves the kind out. Without the first test every
                    // multi-kill would pass, as no count is below 0.
                    return filter.multiKillsFrom > 0 && moment.kills >= filter.multiKillsFrom;
                case MomentKind::Spree:
                    return filter.spreesFrom > 0 && moment.kills >= filter.spreesFrom;
                case MomentKind::Objective:
                    return filter.objectives ||
                           (filter.dynamite &&
                            demo::isDynamite(demo::ObjectiveAction(moment.objective)));
                }
                return false;
            }();
            if (!asked)
                continue;
            // Once player words are given, a moment without a player cannot match. The key tested
            // is that of the spelling in the demo, before joins.
            if (!filter.players.isEmpty() &&
                (moment.line < 0 ||
                 !namedKey[keyOfSpelling_[lines_[d.firstLine + quint32(moment.line)].name]]))
                continue;
            // Objectives pass whatever the weapon words are, since their detail holds no weapon
            // bits. For the others each word may be met by a different weapon.
            if (!filter.weapons.isEmpty() && MomentKind(moment.kind) != MomentKind::Objective) {
                // Every word names a weapon of the moment's kills.
                const bool named = std::all_of(
                    weaponNamed.begin(), weaponNamed.end(), [&](const std::vector<bool>& named) {
                        for (int w = 0; w < d.weapons && w < 64; ++w)
                            if ((moment.detail >> w & 1) &&
                                named[weaponIds_[d.firstWeapon + quint32(w)]])
                                return true;
                        return false;
                    });
                if (!named)
                    continue;
            }
            // The lowest possible time puts demos of unknown date last, as later dates come first.
            // Outside the Biggest order the kills are all 0, so they tie and the date decides.
            found.push_back(
                {d.recordedAtKnown ? d.recordedAtMs : std::numeric_limits<qint64>::min(),
                 moment.startServerTime, order == MomentOrder::Biggest ? moment.kills : quint16(0),
                 demo, m});
        }
    }
    const auto before = [](const Found& a, const Found& b) {
        // Greater comes first: under Biggest, 5 kills precede 4 even from an older demo, and equal
        // kills go by the later recording, then by the later start.
        return std::tie(a.kills, a.recordedAtMs, a.start) >
               std::tie(b.kills, b.recordedAtMs, b.start);
    };
    // Keeps the cut between nothing and all: a negative `most` gives none, and 50 asked of 12
    // found gives 12.
    const auto first =
        found.begin() + qsizetype(std::min(size_t(std::max<qsizetype>(most, 0)), found.size()));
    std::partial_sort(found.begin(), first, found.end(), before);
    const std::vector<Id> playerOf = playersOf(joins);
    const std::vector<Id> shown = shownSpellings();
    for (auto moment = found.begin(); moment != first; ++moment)
        list.moments.append(momentOf(moment->demo, moments_[moment->moment], playerOf, shown));
    // Counts every moment found, including those the cut left out.
    list.total = qsizetype(found.size());
    return list;
}

} // namespace krellix::players
