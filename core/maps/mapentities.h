#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>

#include <array>
#include <optional>

namespace krellix::maps {

// One entity of a map as its BSP's entity lump gives it: its keys and their values, as text.
using MapEntity = QMap<QByteArray, QByteArray>;

// The entities of an entity lump: `{ "key" "value" ... }` blocks, in order. Text that breaks
// off inside a block ends the list with the blocks before it, as the game's parser stops there.
QList<MapEntity> parseMapEntities(QByteArrayView lump);

// The entities of one class.
QList<MapEntity> entitiesOfClass(const QList<MapEntity>& entities, QByteArrayView className);

// A value of numbers apart by spaces ("x y z"); nothing unless it holds `Count` of them.
template <int Count> std::optional<std::array<double, Count>> numbersOf(QByteArrayView value)
{
    const QList<QByteArray> words = value.toByteArray().simplified().split(' ');
    std::array<double, Count> numbers{};
    int found = 0;
    for (const QByteArray& word : words) {
        bool ok = false;
        const double number = word.toDouble(&ok);
        if (!ok || found == Count)
            return std::nullopt;
        numbers[found++] = number;
    }
    if (found != Count)
        return std::nullopt;
    return numbers;
}

} // namespace krellix::maps
