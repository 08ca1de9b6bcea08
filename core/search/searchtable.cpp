/*
 * Keeps what can be searched of each demo under its number and finds the demos that meet every
 * term of a query. Texts lie folded in one UTF-8 buffer and demos refer to them by id, so a text
 * term scans the buffer once and each demo is then tested by looking up its ids. Everything but
 * names is stored once however many demos share it. Name and facts can be set in either order and
 * again later. Nothing here locks, so callers must keep writers apart from other calls.
 */
#include "core/search/searchtable.h"

#include "core/demo/detailstexts.h"

#include <algorithm>
#include <cstring>

namespace krellix::search {

namespace {

// Equal spans the last unit written: len=10m has the value 600000 and the unit 60000, and takes
// lengths from 600000 to 659999.
bool compares(qint64 value, const SearchTerm& term)
{
    switch (term.comparison) {
    case SearchComparison::Less:
        return value < term.value;
    case SearchComparison::LessOrEqual:
        return value <= term.value;
    case SearchComparison::Equal:
        return value >= term.value && value < term.value + term.unit;
    case SearchComparison::GreaterOrEqual:
        return value >= term.value;
    case SearchComparison::Greater:
        return value > term.value;
    }
    return false;
}

} // namespace

void SearchTable::setDemo(qint32 item, QStringView name, const store::DemoSearchFacts& facts)
{
    setName(item, name);
    setFacts(item, facts);
}

// Makes room for the number and marks its place as used; places skipped on the way stay unset, and
// match() passes over them. None for a negative number. The pointer holds until the table next
// grows, so it must not be kept.
SearchTable::Demo* SearchTable::demoAt(qint32 item)
{
    if (item < 0)
        return nullptr;
    if (size_t(item) >= demos_.size())
        demos_.resize(size_t(item) + 1);
    Demo& demo = demos_[size_t(item)];
    demo.set = true;
    return &demo;
}

void SearchTable::setName(qint32 item, QStringView name)
{
    // Demo names are all different: they are kept, not looked up among the others. Their
    // extension, which every demo shares, is no part of what is searched.
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension goes: oasis.v2.dm_84 is kept as oasis.v2. A name without a dot, or
    // with its only dot in front, is kept whole.
    if (Demo* demo = demoAt(item))
        demo->name = appendText(searchFolded(dot > 0 ? name.first(dot) : name));
}

// Replaces all that is known of the demo but its name. The texts of its players, then of its
// weapons, are appended as one run of listedTexts_ from firstText on, which meets() relies on.
void SearchTable::setFacts(qint32 item, const store::DemoSearchFacts& facts)
{
    Demo* found = demoAt(item);
    if (!found)
        return;
    Demo& demo = *found;
    // Counts the change against what the demo was before, so it has to come before demo.indexed is
    // set: indexing a demo again adds 0, forgetting it takes 1 away.
    indexed_ += int(facts.indexed) - int(demo.indexed);
    demo.map = textId(searchFolded(facts.map));
    demo.server = textId(searchFolded(facts.server));
    demo.mod = textId(searchFolded(facts.mod));
    demo.modFolder = textId(searchFolded(facts.modFolder));

    // The players who killed or died first, so that the flags cover them.
    QStringList players = facts.killers;
    for (const QStringList* more : {&facts.victims, &facts.players})
        for (const QString& player : *more)
            if (!players.contains(player))
                players.append(player);
    // Taken before the texts are pushed, so that it is the place of the first of them.
    demo.firstText = quint32(listedTexts_.size());
    demo.players = quint16(std::min<qsizetype>(players.size(), 0xffff));
    demo.killers = demo.victims = 0;
    const auto feat = [](const QHash<QString, int>& best, const QString& player) {
        // Held in one byte, so higher counts become 255. A player without such a feat has 0.
        return quint8(qMin(best.value(player), 255));
    };
    for (int i = 0; i < demo.players; ++i) {
        listedTexts_.push_back(textId(searchFolded(players[i])));
        listedFeats_.push_back(
            {feat(facts.multiKills, players[i]), feat(facts.sprees, players[i])});
        if (i < FlaggedPlayers) {
            // Bit i belongs to the demo's player i, in the order of the merged list; the bits end
            // at FlaggedPlayers.
            demo.killers |= quint64(facts.killers.contains(players[i])) << i;
            demo.victims |= quint64(facts.victims.contains(players[i])) << i;
        }
    }
    demo.weapons = quint16(std::min<qsizetype>(facts.weapons.size(), 0xffff));
    for (int i = 0; i < demo.weapons; ++i)
        listedTexts_.push_back(textId(searchFolded(facts.weapons[i])));
    // Weapons have no feats, but the two lists must stay equally long, as firstText is the index
    // into both.
    listedFeats_.resize(listedTexts_.size());

    // Compared as the tree shows it.
    demo.lengthMs = facts.lengthMs >= 0 ? demo::demoLengthMs(facts.lengthMs) : -1;
    // A demo without a valid time meets neither after: nor before:, as the zero stored for it is
    // never compared.
    demo.recordedAtKnown = facts.recordedAt.isValid();
    demo.recordedAtMs = demo.recordedAtKnown ? facts.recordedAt.toMSecsSinceEpoch() : 0;
    demo.teamKill = facts.teamKill;
    demo.dynamite = facts.dynamite;
    demo.objective = facts.objective;
    demo.indexed = facts.indexed;
    demo.factsKnown = true;
}

// False for numbers outside the table, and for demos of which only the name was set.
bool SearchTable::knowsFacts(qint32 item) const
{
    return item >= 0 && size_t(item) < demos_.size() && demos_[size_t(item)].factsKnown;
}

bool SearchTable::isIndexed(qint32 item) const
{
    return item >= 0 && size_t(item) < demos_.size() && demos_[size_t(item)].indexed;
}

// The size of the table, places never set included, and so one more than the highest number given.
qint32 SearchTable::demoCount() const
{
    return qint32(demos_.size());
}

qint32 SearchTable::indexedCount() const
{
    return indexed_;
}

// Gives equal texts the same id, so a map's name is stored and scanned once for all the demos
// played on it. An empty text has no entry; its id must not be used as an index.
SearchTable::TextId SearchTable::textId(const QString& text)
{
    if (text.isEmpty())
        return NoText;
    if (const auto found = textIds_.constFind(text); found != textIds_.cend())
        return *found;
    const TextId id = appendText(text);
    textIds_.insert(text, id);
    return id;
}

SearchTable::TextId SearchTable::appendText(const QString& text)
{
    if (text.isEmpty())
        return NoText;
    // The start is noted before the text goes in. Texts are only ever appended, which keeps the
    // starts in ascending order for the binary search of textsContaining().
    textStarts_.push_back(quint32(texts_.size()));
    const QByteArray utf8 = text.toUtf8();
    texts_.append(utf8.constData(), size_t(utf8.size()));
    texts_.push_back('\0');
    return TextId(textStarts_.size() - 1);
}

std::vector<bool> SearchTable::textsContaining(const QString& folded) const
{
    // One pass over all the texts: UTF-8 never matches across a character's boundary, and a
    // zero byte, which no word holds, ends each text.
    std::vector<bool> hits(textStarts_.size());
    const QByteArray needle = folded.toUtf8();
    const char* const begin = texts_.data();
    const char* const end = begin + texts_.size();
    for (const char* at = begin; at < end;) {
        // Searched by length, since the buffer holds zero bytes between its texts.
        const void* found =
            ::memmem(at, size_t(end - at), needle.constData(), size_t(needle.size()));
        if (!found)
            break;
        const auto offset = quint32(static_cast<const char*>(found) - begin);
        // Finds the first text starting beyond the hit; the one before it holds the hit. With
        // starts 0, 6 and 13, a hit at 8 finds 13 and so marks text 1.
        const auto next = std::upper_bound(textStarts_.cbegin(), textStarts_.cend(), offset);
        hits[size_t(next - textStarts_.cbegin() - 1)] = true;
        // One hit is enough for a text, so the scan goes on at the start of the next.
        at = next == textStarts_.cend() ? end : begin + *next;
    }
    return hits;
}

// Tests one demo against one term. hits tells by text id which texts hold the term's words and is
// filled for text terms alone; playerHits has those of the query's player: words, which highlights
// need as well.
bool SearchTable::meets(const Demo& demo, const SearchTerm& term, const std::vector<bool>& hits,
                        const std::vector<const std::vector<bool>*>& playerHits) const
{
    const auto hit = [&hits](TextId id) { return id != NoText && hits[id]; };
    const TextId* const players = listedTexts_.data() + demo.firstText;
    // With all set, each player counts; otherwise those whose bit is set, and the bits reach no
    // further than FlaggedPlayers.
    const auto anyPlayer = [&](quint64 flags, bool all) {
        for (int i = 0; i < demo.players; ++i)
            if ((all || (i < FlaggedPlayers && (flags >> i & 1))) && hit(players[i]))
                return true;
        return false;
    };
    switch (term.kind) {
    case SearchTerm::Kind::Text:
        switch (term.field) {
        case SearchField::Any:
            return hit(demo.name) || hit(demo.map) || hit(demo.server) || anyPlayer(0, true);
        case SearchField::Map:
            return hit(demo.map);
        case SearchField::Player:
            return anyPlayer(0, true);
        case SearchField::Server:
            return hit(demo.server);
        case SearchField::Mod:
            return hit(demo.mod) || hit(demo.modFolder);
        case SearchField::Killer:
            return anyPlayer(demo.killers, false);
        case SearchField::Victim:
            return anyPlayer(demo.victims, false);
        case SearchField::Weapon:
            // The weapons' texts follow directly on the players'.
            return std::any_of(players + demo.players, players + demo.players + demo.weapons, hit);
        }
        return false;
    case SearchTerm::Kind::TeamKill:
        return demo.teamKill;
    case SearchTerm::Kind::Dynamite:
        return demo.dynamite;
    case SearchTerm::Kind::Objective:
        return demo.objective;
    case SearchTerm::Kind::Length:
        // An unknown length is -1 and has to be ruled out first, or it would pass as shorter than
        // any other.
        return demo.lengthMs >= 0 && compares(demo.lengthMs, term);
    case SearchTerm::Kind::RecordedAfter:
        return demo.recordedAtKnown && demo.recordedAtMs >= term.value;
    case SearchTerm::Kind::RecordedBefore:
        return demo.recordedAtKnown && demo.recordedAtMs < term.value;
    case SearchTerm::Kind::MultiKill:
    case SearchTerm::Kind::Spree:
        for (int i = 0; i < demo.players; ++i) {
            const Feats& feats = listedFeats_[demo.firstText + quint32(i)];
            const int kills = term.kind == SearchTerm::Kind::Spree ? feats.spree : feats.multiKill;
            // The highlight must be that of a player whom every player: word fits, not of just
            // anyone in a demo where such a player appears. Without such words the list is empty
            // and everyone qualifies.
            const bool named = std::all_of(playerHits.begin(), playerHits.end(),
                                           [&](const std::vector<bool>* found) {
                                               return players[i] != NoText && (*found)[players[i]];
                                           });
            if (kills >= term.value && named)
                return true;
        }
        return false;
    }
    return false;
}

// Scans the texts once for each text term before looking at any demo. Terms of other kinds get an
// empty entry, so that hits and terms share their index. A query without terms matches every demo
// set.
QBitArray SearchTable::match(const SearchQuery& query) const
{
    std::vector<std::vector<bool>> hits;
    hits.reserve(size_t(query.terms.size()));
    for (const SearchTerm& term : query.terms)
        hits.push_back(term.kind == SearchTerm::Kind::Text ? textsContaining(term.text)
                                                           : std::vector<bool>());
    // Points into hits, which must not grow from here on.
    std::vector<const std::vector<bool>*> playerHits;
    for (qsizetype t = 0; t < query.terms.size(); ++t) {
        if (query.terms[t].kind == SearchTerm::Kind::Text &&
            query.terms[t].field == SearchField::Player)
            playerHits.push_back(&hits[size_t(t)]);
    }

    QBitArray matches(qsizetype(demos_.size()));
    for (size_t item = 0; item < demos_.size(); ++item) {
        const Demo& demo = demos_[item];
        // Unset places never match, and the first term not met ends the test of a demo.
        bool meetsAll = demo.set;
        for (qsizetype t = 0; meetsAll && t < query.terms.size(); ++t)
            meetsAll = meets(demo, query.terms[t], hits[size_t(t)], playerHits);
        if (meetsAll)
            matches.setBit(qsizetype(item));
    }
    return matches;
}

} // namespace krellix::search
