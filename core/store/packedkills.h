#pragma once

#include "core/demo/demoevents.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

namespace krellix::store {

// A demo's kills as the library index stores them, since they are always read and written
// whole: a few bytes per kill (times as differences, numbers as variable-length integers) and
// each weapon's name once. Chat lines are not kept, nor the names of killers and victims: the
// demo's players give them by client number.
struct PackedKills
{
    QStringList weapons; // the means of death of the kills, each once
    QByteArray kills;
};

PackedKills packKills(const QList<demo::DemoEvent>& events);

// The kills back, their names left empty; none when the bytes are damaged.
std::optional<QList<demo::DemoEvent>> unpackKills(const PackedKills& packed);

} // namespace krellix::store
