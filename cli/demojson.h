#pragma once

#include "core/demo/demodetails.h"
#include "core/demo/demoevents.h"

#include <QByteArray>

namespace krellix {

// What `krellix-demo info` prints for one recording: one JSON object, compact.
QByteArray detailsJson(const QString& file, const demo::DemoDetails& details);

// The name of a reading's error, as every command that reads the events prints it.
QString eventsErrorName(demo::DemoEventsError error);

// What `krellix-demo events` prints for one recording.
QByteArray eventsJson(const QString& file, const demo::DemoEvents& events);

// What `krellix-demo highlights` prints: the multi-kills, sprees and objectives, the recording
// player's first.
QByteArray highlightsJson(const QString& file, const demo::DemoEvents& events);

// What `krellix-demo scores` prints: each player's line of the scoreboard.
QByteArray scoresJson(const QString& file, const demo::DemoEvents& events);

} // namespace krellix
