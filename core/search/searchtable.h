#pragma once

#include "core/search/searchquery.h"
#include "core/store/searchfacts.h"

#include <QBitArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace krellix::search {

// The search table: the library as the search box searches it, every demo's texts folded once and
// held once (a map, a server or a player that many demos share is one text), each demo a row of
// numbers. A search first looks for each word in the texts, then walks the rows comparing numbers,
// so that its cost hardly depends on how many players or kills the demos have. Not thread-safe:
// build it on any thread, then use it on one.
class SearchTable
{
public:
    // The demo that the caller numbers `item`: its file name and what is known of it.
    void setDemo(qint32 item, QStringView name, const store::DemoSearchFacts& facts);
    // The two halves of setDemo(): a demo whose facts are not known yet is found by its name.
    void setName(qint32 item, QStringView name);
    void setFacts(qint32 item, const store::DemoSearchFacts& facts);
    bool isIndexed(qint32 item) const;
    // True once facts were given: from the index or from the details.
    bool knowsFacts(qint32 item) const;

    qint32 demoCount() const;
    qint32 indexedCount() const;

    // One bit per item, set for each demo that meets every term of the query. Numbers never
    // given to setDemo() match nothing.
    QBitArray match(const SearchQuery& query) const;

private:
    using TextId = quint32;
    static constexpr TextId NoText = ~TextId(0);
    // A demo's players beyond this many are searched by name only, not by kills and deaths:
    // the flags of who killed and who died are a word each. A match has at most 64 clients.
    static constexpr int FlaggedPlayers = 64;

    struct Demo
    {
        TextId name = NoText;
        TextId map = NoText;
        TextId server = NoText;
        TextId mod = NoText;
        TextId modFolder = NoText;
        quint32 firstText = 0; // in listedTexts_: the players, then the weapons
        quint16 players = 0;
        quint16 weapons = 0;
        quint64 killers = 0; // one bit per player, in the order listed
        quint64 victims = 0;
        qint64 lengthMs = -1;
        qint64 recordedAtMs = 0;
        bool set = false;
        bool factsKnown = false;
        bool indexed = false;
        bool teamKill = false;
        bool dynamite = false;
        bool objective = false;
        bool recordedAtKnown = false;
    };

    Demo* demoAt(qint32 item);          // grows the rows to hold it; null for a negative number
    TextId textId(const QString& text); // interned: shared by every demo that has it
    TextId appendText(const QString& text);
    std::vector<bool> textsContaining(const QString& folded) const;
    // `playerHits`: the texts that the query's player: words found, which a highlight must be
    // of; empty when the query has none.
    bool meets(const Demo& demo, const SearchTerm& term, const std::vector<bool>& hits,
               const std::vector<const std::vector<bool>*>& playerHits) const;

    // The best multi-kill and spree of a listed player, as many kills as each (weapons' places
    // hold none).
    struct Feats
    {
        quint8 multiKill = 0;
        quint8 spree = 0;
    };

    std::vector<Demo> demos_;
    std::vector<TextId> listedTexts_;
    std::vector<Feats> listedFeats_; // beside listedTexts_
    // Every text folded, in UTF-8, each ended by a zero byte: a word is looked for in all of
    // them at once. textStarts_[id] is where the text `id` begins.
    std::string texts_;
    std::vector<quint32> textStarts_;
    QHash<QString, TextId> textIds_;
    qint32 indexed_ = 0;
};

} // namespace krellix::search
