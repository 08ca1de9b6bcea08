/*
 * Cuts the entity text out of a BSP held in memory, after checking that the header is whole and
 * that the lump lies within the bytes given.
 */
#include "core/maps/bspentities.h"

#include <QtEndian>

namespace krellix::maps {

namespace {

constexpr qsizetype HeaderBytes = 8 + 17 * 8; // ident, version, seventeen lumps

qint32 numberAt(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<qint32>(bytes.data() + at);
}

} // namespace

std::optional<QByteArray> bspEntityLump(QByteArrayView bsp)
{
    if (bsp.size() < HeaderBytes || !bsp.startsWith("IBSP"))
        return std::nullopt;
    const qint32 version = numberAt(bsp, 4);
    if (version != 46 && version != 47)
        return std::nullopt;
    const qint64 offset = numberAt(bsp, 8);
    const qint64 length = numberAt(bsp, 12);
    // Both numbers are widened to 64 bits before they are added, so their sum cannot overflow. A
    // length of 0 passes and gives an empty text.
    if (offset < HeaderBytes || length < 0 || offset + length > bsp.size())
        return std::nullopt;
    QByteArray lump = bsp.sliced(offset, length).toByteArray();
    // The lump ends with the nul the game's parser stops at.
    if (const qsizetype nul = lump.indexOf('\0'); nul >= 0)
        lump.truncate(nul);
    return lump;
}

} // namespace krellix::maps
