#pragma once

#include "core/demo/scoreboard.h"
#include "core/players/demofigures.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <optional>

namespace krellix::store {

// A demo's figures of its players and its moments as the library index stores them, in one
// value beside its packed kills: the players' small numbers four bits each, each player's
// kills by weapon and by victim as rows of which only the counts that are not zero take room,
// the moments' numbers as variable-length integers. The players' names, teams, kills and
// deaths are the player table's; the weapons' names the demo's.
QByteArray packFigures(const players::DemoFigures& figures);

// The figures back, each line's score taken from `scores` (the demo's players seen in its
// events, by client number, as the scoreboard lists them) and its weapons named by `weapons`;
// none when the bytes are damaged or do not fit them.
std::optional<players::DemoFigures> unpackFigures(QByteArrayView bytes, const QStringList& weapons,
                                                  const QList<demo::ScoreLine>& scores);

} // namespace krellix::store
