#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace krellix::players {

// The name a player is known by across the library: without its colour codes, its letters'
// case folded, so that "^1Blaze", "blaze" and "BLAZE" are one player.
QString nameKey(QStringView name);

// The names the user told are the same player: each name (a key) joined to another, whose
// figures then hold its own. A name joined to one that is itself joined belongs to that one's
// player in the end; a join that would make a circle is refused. Undone one name at a time.
class NameJoins
{
public:
    // The name whose figures hold those of `key`: `key` itself when it is joined to none.
    QString playerOf(const QString& key) const;
    // The name `key` was joined to; empty when none.
    QString joinedTo(const QString& key) const;
    // The names joined to `key`, directly or through others, in no order.
    QStringList joinedWith(const QString& key) const;

    // False, nothing changed, when `key` is `sameAs` or would end up joined to itself.
    bool join(const QString& key, const QString& sameAs);
    void separate(const QString& key);

    bool isEmpty() const { return sameAs_.isEmpty(); }
    const QHash<QString, QString>& pairs() const { return sameAs_; }
    bool operator==(const NameJoins&) const = default;

private:
    bool leadsTo(const QString& from, const QString& to) const;

    QHash<QString, QString> sameAs_; // by key
};

} // namespace krellix::players
