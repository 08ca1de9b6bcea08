/*
 * Keeps the joins as one hash from a name's key to the key it was joined to, so a name has at most
 * one step onward. Following the steps until a key has no entry gives the player; finding who is
 * joined to a key walks the chain of every entry instead.
 */
#include "core/players/namejoins.h"

#include "core/demo/colourcodes.h"

namespace krellix::players {

QString nameKey(QStringView name)
{
    return demo::colourless(name).toCaseFolded();
}

// Whether following the joins from `from` passes `to`; join() keeps the chains free of
// circles, and the bound keeps a damaged index from hanging.
bool NameJoins::leadsTo(const QString& from, const QString& to) const
{
    QString name = from;
    for (qsizetype steps = 0; steps <= sameAs_.size(); ++steps) {
        if (name == to)
            return true;
        const auto next = sameAs_.constFind(name);
        if (next == sameAs_.cend())
            return false;
        name = *next;
    }
    return false;
}

QString NameJoins::playerOf(const QString& key) const
{
    QString player = key;
    for (qsizetype steps = 0; steps <= sameAs_.size(); ++steps) {
        const auto next = sameAs_.constFind(player);
        if (next == sameAs_.cend())
            break;
        player = *next;
    }
    return player;
}

QString NameJoins::joinedTo(const QString& key) const
{
    return sameAs_.value(key);
}

QStringList NameJoins::joinedWith(const QString& key) const
{
    QStringList joined;
    for (auto pair = sameAs_.cbegin(); pair != sameAs_.cend(); ++pair)
        if (pair.key() != key && leadsTo(pair.key(), key))
            joined.append(pair.key());
    return joined;
}

bool NameJoins::join(const QString& key, const QString& sameAs)
{
    // With b joined to a, joining a to b is refused, as b already leads to a. A name joined to
    // itself fails the same test at its first step.
    if (key.isEmpty() || sameAs.isEmpty() || leadsTo(sameAs, key))
        return false;
    sameAs_.insert(key, sameAs);
    return true;
}

// Takes away this one step; names joined to `key` stay joined to it.
void NameJoins::separate(const QString& key)
{
    sameAs_.remove(key);
}

} // namespace krellix::players
