#pragma once

#include "core/demo/demoevents.h"

#include <QList>
#include <QString>

namespace krellix {

// The match clock over a recording's server times, as the events list tells it: from each
// event that tells the clock it runs down (to 0:00 and no further), and before the first such
// event it is the first's, run back. A recording whose events never tell it counts up from its
// start instead, shown as "+m:ss".
struct MatchClock
{
    // From `from` on (and before it, for the first) the clock shows `clockAtFrom`, less the time
    // since. A new stretch begins only where an event tells another clock than the one before.
    struct Stretch
    {
        qint64 from = 0; // server time, ms
        qint64 clockAtFrom = 0;
        bool operator==(const Stretch&) const = default;
    };
    QList<Stretch> stretches; // by time; none when the clock counts up
    qint64 start = 0;         // where a clock that counts up starts

    static MatchClock of(const demo::DemoEvents& events);
    bool countsDown() const { return !stretches.isEmpty(); }
    // The ms the clock shows at a server time.
    qint64 at(qint64 serverTime) const;
    // How the clock showing `clockMs` reads.
    QString text(qint64 clockMs) const;
};

// A labelled tick of the time axis.
struct AxisTick
{
    qint64 at = 0; // server time, ms
    QString label;
    bool operator==(const AxisTick&) const = default;
};

// The time between two labels: the shortest of 1, 2, 5, 10, 15 and 30 seconds and 1, 2, 5, 10,
// 15, 30 and 60 minutes that leaves `labelWidth` pixels to each label where `width` pixels show
// `spanMs`.
qint64 axisStep(qint64 spanMs, int width, int labelWidth);

// The ticks between `from` and `to` where the clock shows a whole multiple of `step`, by time:
// round values a player reads at a glance, wherever the recording started.
QList<AxisTick> axisTicks(const MatchClock& clock, qint64 from, qint64 to, qint64 step);

} // namespace krellix
