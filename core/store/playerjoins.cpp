// The names the user joined, as the library index keeps them.

#include "core/store/libraryindex.h"
#include "core/store/libraryindexjobs.h"

#include <QSqlQuery>
#include <QVariant>

namespace krellix::store {

players::NameJoins LibraryIndex::joins()
{
    players::NameJoins joins;
    guarded(
        [&](store::IndexConnection& c) {
            joins = {};
            QSqlQuery query = c.prepared(QStringLiteral("SELECT name, same_as FROM player_join"));
            if (!c.run(query))
                return false;
            // Rows that would close a circle (written by hand) are left out, not followed.
            while (query.next())
                joins.join(query.value(0).toString(), query.value(1).toString());
            return c.finished(query);
        },
        false);
    return joins;
}

bool LibraryIndex::writeJoin(const QString& name, const QString& sameAs)
{
    return changing(
        [&](store::IndexConnection& c) {
            QSqlQuery query = c.prepared(
                sameAs.isEmpty()
                    ? QStringLiteral("DELETE FROM player_join WHERE name=?")
                    : QStringLiteral(
                          "INSERT OR REPLACE INTO player_join (name, same_as) VALUES (?,?)"));
            query.addBindValue(name);
            if (!sameAs.isEmpty())
                query.addBindValue(sameAs);
            return c.run(query);
        },
        true);
}

} // namespace krellix::store
