/*
 * Turns the clock readings among a recording's events into a clock for any server time, and places
 * the labels of a time axis by it. MatchClock::of gathers the stretches; MatchClock::at and
 * axisTicks read them. The lookup is a binary search, so the events have to come in order of
 * server time.
 */
#include "app/events/timelineaxis.h"

#include "core/demo/detailstexts.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace krellix {

namespace {

constexpr qint64 Second = 1000, Minute = 60 * Second;
constexpr qint64 Steps[] = {1 * Second,  2 * Second,  5 * Second, 10 * Second, 15 * Second,
                            30 * Second, 1 * Minute,  2 * Minute, 5 * Minute,  10 * Minute,
                            15 * Minute, 30 * Minute, 60 * Minute};

qint64 clockOf(const MatchClock::Stretch& stretch, qint64 serverTime)
{
    return std::max<qint64>(0, stretch.clockAtFrom - (serverTime - stretch.from));
}

// Rounds down below zero too, where plain division rounds towards it: floorDiv(-1, 1000) is -1,
// not 0. `divisor` must be above 0.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

} // namespace

MatchClock MatchClock::of(const demo::DemoEvents& events)
{
    MatchClock clock;
    clock.start = events.firstServerTime;
    for (const demo::DemoEvent& event : events.events) {
        if (event.matchClock < 0)
            continue;
        // After a clock of 60000 at 10000, an event at 12000 telling 58000 fits the stretch and
        // adds nothing; one telling 70000 begins another.
        if (clock.stretches.isEmpty() ||
            clockOf(clock.stretches.constLast(), event.serverTime) != event.matchClock)
            clock.stretches.append({event.serverTime, event.matchClock});
    }
    return clock;
}

qint64 MatchClock::at(qint64 serverTime) const
{
    if (stretches.isEmpty())
        return std::max<qint64>(0, serverTime - start);
    auto after =
        std::upper_bound(stretches.begin(), stretches.end(), serverTime,
                         [](qint64 time, const Stretch& stretch) { return time < stretch.from; });
    return clockOf(after == stretches.begin() ? *after : *std::prev(after), serverTime);
}

QString MatchClock::text(qint64 clockMs) const
{
    const QString shown = demo::lengthText(clockMs);
    return countsDown() ? shown : u'+' + shown;
}

qint64 axisStep(qint64 spanMs, int width, int labelWidth)
{
    for (const qint64 step : Steps) {
        // With 600000 ms over 600 pixels and labels of 50, 30 seconds give 30 pixels and a minute
        // gives 60, so a minute is taken. An empty span takes the first step rather than divide by
        // 0.
        if (spanMs <= 0 || step * std::max(1, width) / spanMs >= labelWidth)
            return step;
    }
    return Steps[std::size(Steps) - 1];
}

QList<AxisTick> axisTicks(const MatchClock& clock, qint64 from, qint64 to, qint64 step)
{
    QList<AxisTick> ticks;
    const auto add = [&](qint64 at, qint64 clockMs) { ticks.append({at, clock.text(clockMs)}); };
    if (!clock.countsDown()) {
        // Rounds the clock at `from` up to a multiple of `step`, keeping an exact one: at a step
        // of 1000, both 2500 and 3000 give 3000.
        const qint64 first = clock.start + (floorDiv(clock.at(from) - 1, step) + 1) * step;
        for (qint64 at = std::max(first, clock.start); at <= to; at += step)
            add(at, at - clock.start);
        return ticks;
    }
    // Each stretch down its round values, as far as the next begins or the clock stops at 0.
    for (qsizetype i = 0; i < clock.stretches.size(); ++i) {
        const MatchClock::Stretch& stretch = clock.stretches[i];
        const qint64 begin = i == 0 ? from : std::max(from, stretch.from);
        const qint64 end =
            i + 1 < clock.stretches.size() ? std::min(to, clock.stretches[i + 1].from - 1) : to;
        if (begin > end)
            continue;
        const qint64 zeroAt = stretch.from + stretch.clockAtFrom;
        // The clock falls, so the first round value is the one at or below it at `begin`. From
        // 10000 with the clock at 65000 and a step of 30000, zeroAt is 75000, and 60000, 30000 and
        // 0 fall at 15000, 45000 and 75000.
        for (qint64 value = floorDiv(clockOf(stretch, begin), step) * step; value >= 0;
             value -= step) {
            const qint64 at = zeroAt - value;
            if (at > end)
                break;
            // Fails where the clock reached 0 before `begin`: the value is 0, but its moment has
            // passed.
            if (at >= begin)
                add(at, value);
        }
    }
    return ticks;
}

} // namespace krellix
