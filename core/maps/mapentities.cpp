/*
 * Walks the entity text with one cursor, `at`, which the reader of quoted texts and the block
 * parser both move on, and picks entities out by class.
 */
#include "core/maps/mapentities.h"

namespace krellix::maps {

namespace {

// Reads the next quoted text from `at`, past blanks; false at the block's end or a break.
bool quoted(QByteArrayView lump, qsizetype& at, QByteArray& text)
{
    while (at < lump.size() && uchar(lump[at]) <= ' ')
        ++at;
    if (at >= lump.size() || lump[at] != '"')
        return false;
    // The next quote ends the text, whatever stands before it: there are no escapes.
    const qsizetype end = lump.indexOf('"', at + 1);
    if (end < 0)
        return false;
    text = lump.sliced(at + 1, end - at - 1).toByteArray();
    at = end + 1;
    return true;
}

} // namespace

QList<MapEntity> parseMapEntities(QByteArrayView lump)
{
    QList<MapEntity> entities;
    qsizetype at = 0;
    for (;;) {
        at = lump.indexOf('{', at);
        if (at < 0)
            return entities;
        ++at;
        MapEntity entity;
        QByteArray key;
        QByteArray value;
        while (quoted(lump, at, key)) {
            if (!quoted(lump, at, value))
                return entities;
            // A key given twice in a block keeps its last value.
            entity.insert(key, value);
        }
        // The failed read of a key has already moved `at` past blanks, so it stands on the closing
        // brace or on what breaks the block.
        if (at >= lump.size() || lump[at] != '}')
            return entities;
        ++at;
        entities.append(entity);
    }
}

QList<MapEntity> entitiesOfClass(const QList<MapEntity>& entities, QByteArrayView className)
{
    QList<MapEntity> found;
    for (const MapEntity& entity : entities) {
        if (entity.value("classname") == className)
            found.append(entity);
    }
    return found;
}

} // namespace krellix::maps
