/*
 * Holds the figures of many demos in flat arrays and adds them up by player on demand. setDemo()
 * appends a demo's lines, weapon uses, kills and moments, and its Demo entry remembers where each
 * range begins; names and other texts are kept once and referred to by number. records() and
 * page() first resolve spellings to players through the joins, then add() sums line by line into a
 * Sums, which recordOf() turns into a record and clears. The joins are applied only when reading,
 * so a change to them leaves the stored demos as they are.
 */
#include "core/players/playertable.h"

#include "core/demo/colourcodes.h"

#include <algorithm>
#include <limits>
#include <map>
#include <thread>

namespace krellix::players {

namespace {

// Months in one running number, so that they sort in time order: March 2024 is 2024 * 12 + 2 =
// 24290, which monthText() turns back into 2024-03.
qint32 monthOf(const QDate& date)
{
    return date.year() * 12 + date.month() - 1;
}

QString monthText(qint32 month)
{
    return QStringLiteral("%1-%2")
        .arg(month / 12, 4, 10, QLatin1Char('0'))
        .arg(month % 12 + 1, 2, 10, QLatin1Char('0'));
}

// Adds a line of a demo to figures; `newDemo` when it is the first of the player's in it.
template <typename Line> void addLine(PlayerFigures& figures, const Line& line, bool newDemo)
{
    figures.demos += int(newDemo);
    figures.kills += line.kills;
    figures.deaths += line.deaths;
    figures.teamKills += line.teamKills;
    figures.suicides += line.suicides;
    // The bests are compared, not added: lines with 3 and 2 give 3.
    figures.bestMultiKill = std::max<int>(figures.bestMultiKill, line.bestMultiKill);
    figures.bestSpree = std::max<int>(figures.bestSpree, line.bestSpree);
}

} // namespace

// Counts by number, for one player at a time: each player's counts are added into the same
// rows, as long as the library's names, and only the numbers touched are read and cleared.
class Counts
{
public:
    explicit Counts(size_t size) : count_(size) {}

    void add(quint32 id, int n)
    {
        // Adding zero would note the number while its count stays zero, and the next add would
        // note it a second time.
        if (n == 0)
            return;
        if (count_[id] == 0)
            touched_.push_back(id);
        count_[id] += n;
    }

    // The numbers counted with their counts, the most first (ties by `before`), at most `most`
    // of them (all when negative); the counts start again at zero.
    template <typename Before> std::vector<std::pair<quint32, int>> taken(int most, Before before)
    {
        std::vector<std::pair<quint32, int>> counted;
        counted.reserve(touched_.size());
        for (const quint32 id : touched_) {
            counted.emplace_back(id, count_[id]);
            // Cleared for every number touched, also those beyond `most`, so the next player
            // starts from zeros without a pass over the whole row.
            count_[id] = 0;
        }
        touched_.clear();
        const auto order = [&](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : before(a.first, b.first);
        };
        const size_t kept = most < 0 ? counted.size() : std::min(counted.size(), size_t(most));
        // Only the places that are kept need sorting; the rest is cut off below.
        std::partial_sort(counted.begin(), counted.begin() + qsizetype(kept), counted.end(), order);
        counted.resize(kept);
        return counted;
    }

private:
    std::vector<int> count_;
    std::vector<quint32> touched_;
};

// What one player's lines add up to. It is sized for all the table's numbers, so it is made once
// and used for player after player, with recordOf() clearing it in between. `lastDemo` tells add()
// whether a line opens a new demo, which works only when a player's lines come demo by demo.
struct PlayerTable::Sums
{
    Sums(size_t texts, size_t keys, size_t spellings)
        : weapons(texts), maps(texts), victims(keys), killers(keys), spellings(spellings)
    {
    }

    PlayerFigures figures;
    qint32 lastDemo = -1;
    Counts weapons; // by text
    Counts maps;    // by text: demos
    Counts victims; // by key
    Counts killers;
    Counts spellings; // demos
};

PlayerTable::Id PlayerTable::textId(const QString& text)
{
    // An empty text has no number: a demo without a map name keeps None, and add() then counts no
    // map for it.
    if (text.isEmpty())
        return None;
    if (const auto found = textIds_.constFind(text); found != textIds_.cend())
        return *found;
    const Id id = Id(texts_.size());
    texts_.push_back(text);
    textIds_.insert(text, id);
    return id;
}

// Numbers a name on two levels: its spelling without colour codes, and the key that spelling folds
// to. "Blaze" and "blaze" are two spellings of one key, so figures gather by key while the
// spelling to show can still be chosen. The three vectors by spelling must grow together, as one
// number indexes them all.
PlayerTable::Id PlayerTable::spellingId(const QString& name)
{
    const QString spelling = demo::colourless(name);
    if (const auto found = spellingIds_.constFind(spelling); found != spellingIds_.cend())
        return *found;
    const QString key = nameKey(spelling);
    auto keyId = keyIds_.constFind(key);
    if (keyId == keyIds_.cend()) {
        keyId = keyIds_.insert(key, Id(keys_.size()));
        keys_.push_back(key);
    }
    const Id id = Id(spellings_.size());
    spellings_.push_back(spelling);
    keyOfSpelling_.push_back(*keyId);
    spellingDemos_.push_back(0);
    spellingIds_.insert(spelling, id);
    return id;
}

// Unmarks the demo and takes it out of the spelling counts. Its rows stay in the arrays, since
// removing them would shift the positions other demos hold.
void PlayerTable::removeDemo(qint32 demo)
{
    if (demo < 0 || size_t(demo) >= demos_.size() || !demos_[size_t(demo)].set)
        return;
    Demo& gone = demos_[size_t(demo)];
    gone.set = false;
    for (const Id spelling : spellingsOf(gone))
        --spellingDemos_[spelling];
}

// Each spelling once, so that two lines of the same name count as one demo. setDemo() and
// removeDemo() both go by this list, which keeps the counts going up and down by the same amount.
std::vector<PlayerTable::Id> PlayerTable::spellingsOf(const Demo& demo) const
{
    std::vector<Id> spellings;
    for (quint32 l = demo.firstLine; l < demo.firstLine + demo.lines; ++l)
        if (std::find(spellings.begin(), spellings.end(), lines_[l].name) == spellings.end())
            spellings.push_back(lines_[l].name);
    return spellings;
}

void PlayerTable::setDemo(qint32 demo, const DemoFigures& figures, const DemoInfo& info)
{
    const QDateTime& recordedAt = info.recordedAt;
    if (demo < 0)
        return;
    // Must come before the entry is overwritten: the old line range is needed to take back its
    // spelling counts.
    removeDemo(demo);
    if (size_t(demo) >= demos_.size())
        demos_.resize(size_t(demo) + 1);
    // What the demo held before stays where it was, unused: a demo is read again seldom.
    Demo& d = demos_[size_t(demo)];
    d = Demo();
    d.set = true;
    d.map = textId(info.map);
    d.firstServerTime = qint32(info.firstServerTime);
    // Lengths below -1 become -1, not known; those too long for 32 bits, from nearly 25 days, are
    // cut to the largest value.
    d.lengthMs = qint32(std::clamp<qint64>(info.lengthMs, -1, std::numeric_limits<qint32>::max()));
    d.recordedAtKnown = recordedAt.isValid();
    if (d.recordedAtKnown) {
        d.recordedAtMs = recordedAt.toMSecsSinceEpoch();
        // The month is that of the date in the zone `recordedAt` carries, while the stored
        // milliseconds are free of any zone.
        d.month = monthOf(recordedAt.date());
    }
    // A demo has at most the game's 64 clients, and its kills use a few dozen weapons.
    const int lineCount = std::min<int>(int(figures.lines.size()), 0xffff);
    const int weaponCount = std::min<int>(int(figures.weapons.size()), 256);
    d.lines = quint16(lineCount);
    d.weapons = quint16(weaponCount);
    // The starts are noted before anything is appended, so each range begins where the arrays end
    // now.
    d.firstLine = quint32(lines_.size());
    d.firstCell = quint32(kills_.size());
    d.firstWeapon = quint32(weaponIds_.size());
    d.firstUse = quint32(uses_.size());
    d.firstMoment = quint32(moments_.size());
    for (int w = 0; w < weaponCount; ++w)
        weaponIds_.push_back(textId(figures.weapons[w]));
    kills_.resize(kills_.size() + size_t(lineCount) * size_t(lineCount));
    for (int l = 0; l < lineCount; ++l) {
        const PlayerLine& line = figures.lines[l];
        Line stored;
        stored.name = spellingId(line.score.name);
        stored.kills = quint16(std::min(line.score.kills, 0xffff));
        stored.deaths = quint16(std::min(line.score.deaths, 0xffff));
        stored.teamKills = quint16(std::min(line.score.teamKills, 0xffff));
        stored.suicides = quint16(std::min(line.score.suicides, 0xffff));
        stored.bestMultiKill = quint16(std::min(line.bestMultiKill, 0xffff));
        stored.bestSpree = quint16(std::min(line.score.bestSpree, 0xffff));
        // Counted from the demo's first use; add() puts `firstUse` back on.
        stored.useAt = quint16(uses_.size() - d.firstUse);
        for (const KillCount& used : line.weapons) {
            if (used.of >= weaponCount)
                continue;
            // A count too big for its byte goes into a hash, and the byte holds ManyKills as the
            // sign to look there. The hash key is the position the use is about to take, so this
            // must come before the push_back.
            if (used.kills >= ManyKills)
                manyUses_.insert(quint32(uses_.size()), quint32(used.kills));
            uses_.push_back({quint8(used.of), quint8(std::min<int>(used.kills, ManyKills))});
            ++stored.uses;
        }
        for (const KillCount& victim : line.victims) {
            if (victim.of >= lineCount)
                continue;
            const quint32 cell = d.firstCell + quint32(l * lineCount + victim.of);
            if (victim.kills >= ManyKills)
                manyKills_.insert(cell, quint32(victim.kills));
            kills_[cell] = quint8(std::min<int>(victim.kills, ManyKills));
        }
        lines_.push_back(stored);
    }
    // Only now, as spellingsOf() reads the demo's lines back from `lines_`.
    for (const Id spelling : spellingsOf(d))
        ++spellingDemos_[spelling];
    for (const Moment& moment : figures.moments) {
        // Stops at 65,535 moments, the most that are counted for a demo.
        if (d.moments == 0xffff)
            break;
        StoredMoment stored;
        stored.kind = quint8(moment.kind);
        stored.objective = quint8(moment.objective);
        stored.team = quint8(moment.team);
        stored.line = qint8(moment.line >= 0 && moment.line < lineCount ? moment.line : -1);
        stored.kills = quint16(std::min(moment.kills, 0xffff));
        stored.startServerTime = moment.startServerTime;
        stored.endServerTime = moment.endServerTime;
        // `detail` has two meanings: the number of the target's text for an objective, or a set of
        // weapons for the other kinds, one bit each. Weapons 0 and 3 set the bits worth 1 and 8;
        // weapons from 64 on have no bit and are left out.
        if (moment.kind == MomentKind::Objective)
            stored.detail = textId(moment.target);
        for (const int weapon :
             moment.kind == MomentKind::Objective ? QList<int>() : moment.weapons)
            if (weapon >= 0 && weapon < 64)
                stored.detail |= quint64(1) << weapon;
        moments_.push_back(stored);
        ++d.moments;
    }
}

// The byte is the count itself below ManyKills; otherwise the count is in the hash under the
// cell's position. killsOf() does the same for weapon uses.
quint32 PlayerTable::killsAt(quint32 cell) const
{
    const quint8 kills = kills_[cell];
    return kills < ManyKills ? kills : manyKills_.value(cell);
}

quint32 PlayerTable::killsOf(quint32 use) const
{
    const quint8 kills = uses_[use].kills;
    return kills < ManyKills ? kills : manyUses_.value(use);
}

// The player of every spelling under these joins. The chains are followed once for each key and
// the result is spread over the spellings, so that a walk over the lines needs only one array
// lookup for each.
std::vector<PlayerTable::Id> PlayerTable::playersOf(const NameJoins& joins) const
{
    // A key joined to a name the table never saw stays its own player.
    std::vector<Id> ofKey(keys_.size());
    for (Id key = 0; key < Id(keys_.size()); ++key)
        ofKey[key] = joins.isEmpty() ? key : keyIds_.value(joins.playerOf(keys_[key]), key);
    std::vector<Id> ofSpelling(spellings_.size());
    for (Id spelling = 0; spelling < Id(spellings_.size()); ++spelling)
        ofSpelling[spelling] = ofKey[keyOfSpelling_[spelling]];
    return ofSpelling;
}

// For each key, the spelling found in most demos, counted over all demos set and not only those a
// caller asks about. Only a higher count replaces the best, so a tie stays with the spelling
// numbered first.
std::vector<PlayerTable::Id> PlayerTable::shownSpellings() const
{
    std::vector<Id> shown(keys_.size(), None);
    for (Id spelling = 0; spelling < Id(spellings_.size()); ++spelling) {
        Id& best = shown[keyOfSpelling_[spelling]];
        if (best == None || spellingDemos_[spelling] > spellingDemos_[best])
            best = spelling;
    }
    return shown;
}

// Adds one line of a demo to a player's sums. `owners` must already hold the player of every line
// in this demo, since the opponents' tallies are indexed by it.
void PlayerTable::add(Sums& sums, qint32 demo, int line, const std::vector<Id>& owners) const
{
    const Demo& d = demos_[size_t(demo)];
    const Line& l = lines_[d.firstLine + quint32(line)];
    // Joined names can give a player several lines in one demo: each adds its kills, but the demo
    // and its map count once.
    const bool newDemo = sums.lastDemo != demo;
    sums.lastDemo = demo;
    addLine(sums.figures, l, newDemo);
    if (newDemo) {
        if (d.map != None)
            sums.maps.add(d.map, 1);
        sums.spellings.add(l.name, 1);
    }
    // The counts kept apart, of many kills, are looked up only where a byte says so.
    const quint32 firstUse = d.firstUse + l.useAt;
    for (quint32 use = firstUse; use < firstUse + l.uses; ++use) {
        const Use& used = uses_[use];
        sums.weapons.add(weaponIds_[d.firstWeapon + used.weapon],
                         used.kills < ManyKills ? used.kills : int(killsOf(use)));
    }
    const quint32 n = d.lines;
    const quint32 rowAt = d.firstCell + quint32(line) * n;
    const quint32 columnAt = d.firstCell + quint32(line);
    const Id* const opponents = owners.data() + d.firstLine;
    for (quint32 other = 0; other < n; ++other) {
        if (const quint8 kills = kills_[rowAt + other]; kills != 0)
            sums.victims.add(opponents[other],
                             kills < ManyKills ? kills : int(killsAt(rowAt + other)));
        if (const quint8 kills = kills_[columnAt + other * n]; kills != 0)
            sums.killers.add(opponents[other],
                             kills < ManyKills ? kills : int(killsAt(columnAt + other * n)));
    }
}

// Turns the sums into a record and leaves them empty for the next player. `most` limits each
// tally, and a negative value keeps them whole.
PlayerRecord PlayerTable::recordOf(Id player, Sums& sums, const NameJoins& joins,
                                   const std::vector<Id>& shown, int most) const
{
    PlayerRecord record;
    record.key = keys_[player];
    // As the player's own name is written in most demos, else as the names joined to it are.
    record.name = shown[player] != None ? spellings_[shown[player]] : record.key;
    record.joinedKeys = joins.joinedWith(record.key);
    // joinedWith() follows the hash's order, which is not fixed; sorting makes equal joins give
    // equal records.
    record.joinedKeys.sort();
    for (const QString& joined : std::as_const(record.joinedKeys)) {
        const auto key = keyIds_.constFind(joined);
        record.joined.append(key != keyIds_.cend() && shown[*key] != None ? spellings_[shown[*key]]
                                                                          : joined);
    }
    record.figures = sums.figures;
    const auto byText = [this](quint32 a, quint32 b) { return texts_[a] < texts_[b]; };
    const auto byKey = [this](quint32 a, quint32 b) { return keys_[a] < keys_[b]; };
    for (const auto& [text, count] : sums.weapons.taken(most, byText))
        record.weapons.append({texts_[text], count});
    for (const auto& [text, count] : sums.maps.taken(most, byText))
        record.maps.append({texts_[text], count});
    for (const auto& [list, counts] :
         {std::pair(&record.victims, &sums.victims), std::pair(&record.killers, &sums.killers)})
        for (const auto& [key, count] : counts->taken(most, byKey))
            if (!keys_[key].isEmpty())
                list->append({shown[key] != None ? spellings_[shown[key]] : keys_[key], count});
    // Called for its clearing alone: with `most` at 0 nothing is returned, but the spelling counts
    // go back to zero.
    sums.spellings.taken(0, std::less<quint32>());
    sums.figures = {};
    sums.lastDemo = -1;
    return record;
}

// One record for each named player with a line in the chosen demos. The lines are grouped by
// player with a counting sort: one walk counts them, a second puts them in place. Each player's
// lines then lie side by side in demo order, as add() needs to tell a new demo.
QList<PlayerRecord> PlayerTable::records(const QBitArray& demos, const NameJoins& joins,
                                         int most) const
{
    const std::vector<Id> playerOf = playersOf(joins);
    // Demos beyond the end of the bits count as not chosen, and bits beyond the table's demos are
    // ignored.
    const qint32 end = qint32(std::min<qsizetype>(demos.size(), qsizetype(demos_.size())));
    // Each player's lines, found in one walk over the demos: their numbers by player, and the
    // player of every line, which the opponents' tallies read.
    std::vector<Id> owners(lines_.size(), None);
    std::vector<quint32> start(keys_.size() + 1);
    for (qint32 demo = 0; demo < end; ++demo) {
        const Demo& d = demos_[size_t(demo)];
        if (!d.set || !demos.testBit(demo))
            continue;
        for (quint32 l = d.firstLine; l < d.firstLine + d.lines; ++l) {
            owners[l] = playerOf[lines_[l].name];
            ++start[owners[l] + 1];
        }
    }
    // The counts sit one place to the right, so the running sum leaves each player's start at
    // their own index: 2, 0 and 3 lines give 0, 2, 2 and 5, and player p has the places from
    // start[p] up to start[p + 1].
    for (size_t p = 1; p < start.size(); ++p)
        start[p] += start[p - 1];
    struct Posting
    {
        qint32 demo;
        quint16 line;
    };
    std::vector<Posting> postings(start.back());
    // The next free place of each player; a copy, because `start` is still needed for the ranges.
    std::vector<quint32> filled(start.begin(), start.end() - 1);
    for (qint32 demo = 0; demo < end; ++demo) {
        const Demo& d = demos_[size_t(demo)];
        // The same test as in the counting walk; if they differed, the places would not match the
        // lines.
        if (!d.set || !demos.testBit(demo))
            continue;
        for (quint16 l = 0; l < d.lines; ++l)
            postings[filled[owners[d.firstLine + l]]++] = {demo, l};
    }

    // The players in as many parts of about as many lines as there are threads for them.
    const std::vector<Id> shown = shownSpellings();
    // hardware_concurrency() may give 0 when it cannot tell, hence the lower bound.
    const int parts = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<QList<PlayerRecord>> found(static_cast<size_t>(parts));
    // Runs on several threads without a lock: each call has its own Sums and appends only to its
    // own entry of `found`, and all else is only read.
    const auto addUp = [&](int part) {
        // With 10 lines and 4 parts, the parts begin at 0, 2, 4 and 6, and the last one takes the
        // remainder.
        const quint32 from = start.back() / quint32(parts) * quint32(part);
        const quint32 to = part + 1 == parts ? start.back() + 1
                                             : start.back() / quint32(parts) * quint32(part + 1);
        Sums sums(texts_.size(), keys_.size(), spellings_.size());
        for (Id player = 0; player < Id(keys_.size()); ++player) {
            // A player is of the part where their first line falls.
            if (start[player] == start[player + 1] || start[player] < from || start[player] >= to ||
                keys_[player].isEmpty())
                continue;
            for (quint32 p = start[player]; p < start[player + 1]; ++p)
                add(sums, postings[p].demo, postings[p].line, owners);
            found[size_t(part)].append(recordOf(player, sums, joins, shown, most));
        }
    };
    {
        // The helpers are joined where this block ends, so all parts are complete before `found`
        // is read. The calling thread does part 0 itself.
        std::vector<std::jthread> helpers;
        for (int part = 1; part < parts; ++part)
            helpers.emplace_back(addUp, part);
        addUp(0);
    }
    // The parts follow the order of the key numbers, so the records come out in the same order
    // however many threads there were.
    QList<PlayerRecord> records;
    for (QList<PlayerRecord>& part : found)
        records.append(std::move(part));
    return records;
}

// The name is taken through the joins first, so a joined name opens the page of its player. There
// is no page for a name the table does not know, or for a player without a line in the chosen
// demos.
std::optional<PlayerPage> PlayerTable::page(const QString& name, const QBitArray& demos,
                                            const NameJoins& joins) const
{
    const auto found = keyIds_.constFind(joins.playerOf(nameKey(name)));
    if (found == keyIds_.cend())
        return std::nullopt;
    const Id player = *found;
    const std::vector<Id> playerOf = playersOf(joins);
    std::vector<Id> owners(lines_.size(), None); // of the lines of the demos the player is in
    const std::vector<Id> shown = shownSpellings();
    Sums sums(texts_.size(), keys_.size(), spellings_.size());
    QHash<Id, PlayerFigures> byMap;
    std::map<qint32, PlayerFigures> byMonth;
    PlayerPage page;
    const qint32 end = qint32(std::min<qsizetype>(demos.size(), qsizetype(demos_.size())));
    for (qint32 demo = 0; demo < end; ++demo) {
        const Demo& d = demos_[size_t(demo)];
        if (!d.set || !demos.testBit(demo))
            continue;
        quint64 mine = 0; // the player's lines in the demo
        for (int l = 0; l < d.lines; ++l) {
            const Line& line = lines_[d.firstLine + quint32(l)];
            if (playerOf[line.name] != player)
                continue;
            const bool newDemo = mine == 0;
            mine |= quint64(1) << (l & 63);
            // Filled only for demos the player is in, and before add() reads the opponents from
            // it.
            if (newDemo)
                for (quint32 o = d.firstLine; o < d.firstLine + d.lines; ++o)
                    owners[o] = playerOf[lines_[o].name];
            add(sums, demo, l, owners);
            if (d.map != None)
                addLine(byMap[d.map], line, newDemo);
            if (d.recordedAtKnown)
                addLine(byMonth[d.month], line, newDemo);
        }
        // Moments with line -1 name nobody and are on no player's page.
        for (quint32 m = d.firstMoment; mine != 0 && m < d.firstMoment + d.moments; ++m)
            if (moments_[m].line >= 0 && (mine >> (moments_[m].line & 63) & 1))
                page.moments.append(momentOf(demo, moments_[m], playerOf, shown));
    }
    // Tested before recordOf(), which sets the figures back to zero.
    if (sums.figures.demos == 0)
        return std::nullopt;
    page.record = recordOf(player, sums, joins, shown, -1);
    for (auto map = byMap.cbegin(); map != byMap.cend(); ++map)
        page.maps.append({texts_[map.key()], map.value()});
    // The hash gives the maps in no fixed order, so ties are settled by name.
    std::sort(page.maps.begin(), page.maps.end(), [](const FiguresOf& a, const FiguresOf& b) {
        return a.figures.demos != b.figures.demos ? a.figures.demos > b.figures.demos
                                                  : a.what < b.what;
    });
    // The map is ordered by the running month number, so the months come out oldest first.
    for (const auto& [month, figures] : byMonth)
        page.months.append({monthText(month), figures});
    return page;
}

} // namespace krellix::players
