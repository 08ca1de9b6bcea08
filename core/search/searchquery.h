#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace krellix::search {

// Which of a demo's texts a word of the search is looked for in.
enum class SearchField
{
    Any,    // the demo's name, map, server or any player's name
    Map,    // map:
    Player, // player:
    Server, // server:
    Mod,    // mod: the mod's name or folder
    Killer, // kills: a player who killed
    Victim, // killed: a player who died
    Weapon, // weapon: a means of death of a kill
};

enum class SearchComparison
{
    Less,
    LessOrEqual,
    Equal, // within the last unit written: len=10m is from 10:00 to 10:59
    GreaterOrEqual,
    Greater,
};

// One condition of a search; a demo matches the search when it meets every one.
struct SearchTerm
{
    enum class Kind
    {
        Text,           // `text` in `field`
        TeamKill,       // tk
        Length,         // len<op><duration>
        RecordedAfter,  // after:<date>, that day included
        RecordedBefore, // before:<date>, that day excluded
        MultiKill,      // multikill, multikill:<kills>: a multi-kill of at least `value` kills
        Spree,          // spree, spree:<kills>: a spree of at least `value` kills
        Dynamite,       // dynamite: the game announced dynamite planted or defused
        Objective,      // objective: the game announced what happened to an objective
    };

    Kind kind = Kind::Text;
    SearchField field = SearchField::Any;
    QString text; // folded as searchFolded() folds
    SearchComparison comparison = SearchComparison::Equal;
    // Length: milliseconds; dates: milliseconds since the epoch; highlights: kills. A highlight
    // goes with the players that the query's player: words name, when it has any.
    qint64 value = 0;
    qint64 unit = 0; // length: the milliseconds of the last unit written

    bool operator==(const SearchTerm&) const = default;
};

struct SearchQuery
{
    QList<SearchTerm> terms;
    // Words that look like conditions but could not be read, such as "len>" or
    // "after:yesterday" while still being typed; they narrow nothing, and the search says so.
    QStringList ignored;

    // Nothing typed that narrows or that needs saying.
    bool isEmpty() const { return terms.isEmpty() && ignored.isEmpty(); }
    bool operator==(const SearchQuery&) const = default;
};

// The form in which texts are compared: colour codes removed and letter case folded.
QString searchFolded(QStringView text);

// Reads what the user typed into the search box. Words are separated by blanks; double quotes
// keep blanks within one word (player:"mr x"). Words that name no known condition are looked
// for as they are, so "1:0" finds a demo of that name, except that a word whose part before
// its colon is letters naming no condition (foo:bar, mapp:oasis) is not understood.
SearchQuery parseSearchQuery(QStringView text);

} // namespace krellix::search
