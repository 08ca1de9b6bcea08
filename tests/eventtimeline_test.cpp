/*
 * Tests the event timeline from its parts up to the widget. The axis functions turn a stretch of a
 * recording and a width into a step and then into labelled ticks, which are held against the clock
 * text the event list gives for the same moments. Lane stacking, mark looks and the legend are
 * plain functions too, so they run on small inputs without a widget. The last tests drive an
 * EventTimeline through wheel, key and mouse events and read back its view, its ticks and its
 * painted pixels.
 */
#include "app/events/demoeventsmodel.h"
#include "app/events/eventtimeline.h"
#include "app/events/timelineaxis.h"
#include "app/events/timelinecolours.h"
#include "app/events/timelinelanes.h"
#include "app/events/timelinemarks.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace krellix {
namespace {

// In milliseconds, and qint64 so that products such as 30 * Minute are not worked out in int.
constexpr qint64 Second = 1000, Minute = 60 * Second;

// A recording from `first` to `last` whose events tell the clock `clocks` (server time, ms on
// the clock) at those times.
demo::DemoEvents recording(qint64 first, qint64 last,
                           const QList<std::pair<qint64, qint64>>& clocks)
{
    // Events are appended in the order of `clocks`; an empty list gives a recording that has a
    // span but no clock reading.
    demo::DemoEvents events;
    events.error = demo::DemoEventsError::None;
    events.firstServerTime = qint32(first);
    events.lastServerTime = qint32(last);
    for (const auto& [at, clock] : clocks) {
        demo::DemoEvent event;
        event.serverTime = qint32(at);
        event.matchClock = qint32(clock);
        events.events.append(event);
    }
    return events;
}

QStringList labels(const QList<AxisTick>& ticks)
{
    QStringList labels;
    for (const AxisTick& tick : ticks)
        labels << tick.label;
    return labels;
}

// A 30-minute match whose recording began 3.5 s after its clock started and ends 3.5 s after
// it ran out; a 14-second recording without a clock, and one of the last 14 seconds of a round.
const demo::DemoEvents ThirtyMinutes = recording(
    50000, 50000 + 30 * Minute + 3500,
    {{60000, 30 * Minute - 13500}, {400000, 30 * Minute - 353500}, {900000, 30 * Minute - 853500}});
// With no reading there is nothing to count down from, so the labels count up from the start of
// the recording: +0:00, +0:02 and so on.
const demo::DemoEvents FourteenSeconds = recording(10000, 24000, {});
// 245.6 s are left at 12000, so the recording runs from 4:07.6 down to 3:53.6 and neither end
// falls on a label.
const demo::DemoEvents RoundsEnd = recording(10000, 24000, {{12000, 245600}});
// The clock read anew at 70 s: a second round begins with 10 minutes on it.
const demo::DemoEvents TwoRounds = recording(10000, 100000, {{10000, 70000}, {70000, 10 * Minute}});

// The three readings of ThirtyMinutes all put zero at 1846500, for example 400000 + 1800000 -
// 353500. The recording therefore opens at 29:56.5, the first five-minute label is 25:00, and six
// labels fit down to 0:00.
TEST(TimelineAxis, LabelsFallOnRoundValuesOfTheMatchClockByZoom)
{
    const struct
    {
        const char* name;
        const demo::DemoEvents& events;
        qint64 from, to; // the stretch shown; the whole recording when both are 0
        int width;
        qint64 step;
        QStringList first; // the first labels
        qsizetype count;
    } cases[] = {
        {"30 minutes in 400 px",
         ThirtyMinutes,
         0,
         0,
         400,
         5 * Minute,
         {"25:00", "20:00", "15:00"},
         6},
        {"30 minutes in 800 px",
         ThirtyMinutes,
         0,
         0,
         800,
         2 * Minute,
         {"28:00", "26:00", "24:00"},
         15},
        {"30 minutes in 160 px",
         ThirtyMinutes,
         0,
         0,
         160,
         10 * Minute,
         {"20:00", "10:00", "0:00"},
         3},
        {"30 minutes in 1920 px",
         ThirtyMinutes,
         0,
         0,
         1920,
         1 * Minute,
         {"29:00", "28:00", "27:00"},
         30},
        {"10 minutes of it in 1000 px",
         ThirtyMinutes,
         400000,
         1000000,
         1000,
         30 * Second,
         {"24:00", "23:30", "23:00"},
         20},
        {"90 seconds of it in 1920 px",
         ThirtyMinutes,
         400000,
         490000,
         1920,
         5 * Second,
         {"24:05", "24:00", "23:55"},
         18},
        {"14 seconds without a clock",
         FourteenSeconds,
         0,
         0,
         400,
         2 * Second,
         {"+0:00", "+0:02", "+0:04"},
         8},
        {"the last 14 seconds of a round",
         RoundsEnd,
         0,
         0,
         400,
         2 * Second,
         {"4:06", "4:04", "4:02"},
         7},
        {"a second round", TwoRounds, 0, 0, 200, 30 * Second, {"1:00", "0:30", "10:00"}, 4},
    };
    // The steps expected above are round ones that leave a label these 50 pixels. For 30 minutes
    // in 400 px, 2 minutes would give about 27 pixels a label, while 5 minutes give about 67.
    constexpr int LabelWidth = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `to` alone tells whether a stretch was given, as no stretch can end at 0.
        const qint64 from = c.to > 0 ? c.from : c.events.firstServerTime;
        const qint64 to = c.to > 0 ? c.to : c.events.lastServerTime;
        const qint64 step = axisStep(to - from, c.width, LabelWidth);
        EXPECT_EQ(step, c.step);
        // In TwoRounds the first round would reach 0:00 at 80000, but the reading at 70000 cuts it
        // off. Its four ticks are 1:00 at 20000, 0:30 at 50000, 10:00 at 70000 and 9:30 at 100000.
        const QList<AxisTick> ticks = axisTicks(MatchClock::of(c.events), from, to, step);
        EXPECT_EQ(labels(ticks).mid(0, c.first.size()), c.first);
        EXPECT_EQ(ticks.size(), c.count) << labels(ticks).join(u' ').toStdString();
        // Where the list tells the same clock, in time order within the stretch shown.
        qint64 before = from - 1;
        // Having started one below `from`, the comparison lets the first tick lie on `from`
        // itself, as +0:00 does. A tick exactly on `to` is accepted as well.
        for (const AxisTick& tick : ticks) {
            EXPECT_EQ(tick.label, clockTextAt(c.events, tick.at)) << tick.at;
            EXPECT_GT(tick.at, before);
            EXPECT_LE(tick.at, to);
            before = tick.at;
        }
    }
}

TEST(TimelineAxis, AClockReadAlikeByEveryEventIsOneStretch)
{
    // Time plus clock is 1846500 for all three readings, so the later two open no stretch and the
    // first event's pair is kept.
    EXPECT_EQ(MatchClock::of(ThirtyMinutes).stretches,
              QList<MatchClock::Stretch>({{60000, 30 * Minute - 13500}}));
    // At 70000 the first round would have 10 seconds left, but the event there reads 10 minutes.
    // That jump starts the second stretch.
    EXPECT_EQ(MatchClock::of(TwoRounds).stretches.size(), 2);
    EXPECT_FALSE(MatchClock::of(FourteenSeconds).countsDown());
}

// The right end of a span counts as taken. After {0, 10} and with a gap of 2, pixels 11 and 12
// have to stay free: a band from 13 shares the lane, one from 12 does not.
TEST(TimelineLanes, OverlappingBandsStackAndBandsApartShareALane)
{
    const struct
    {
        const char* name;
        QList<PixelSpan> spans;
        int lanes;
        // Given in the order of `spans`, although bands are placed from left to right. In the case
        // of the left ends, {20, 30} is listed first but placed last, and it goes back to lane 0,
        // which {0, 10} has left.
        QList<int> expected;
    } cases[] = {
        {"apart", {{0, 10}, {20, 30}}, 4, {0, 0}},
        {"overlapping", {{0, 10}, {5, 15}, {8, 20}}, 4, {0, 1, 2}},
        {"closer than the gap", {{0, 10}, {12, 20}}, 4, {0, 1}},
        {"just the gap apart", {{0, 10}, {13, 20}}, 4, {0, 0}},
        {"by their left ends", {{20, 30}, {0, 10}, {5, 25}}, 4, {0, 0, 1}},
        // A multi-kill and the spree of the same kills, then the next player's, as in a dense
        // match: past the lanes there are, the one free first takes the band.
        {"dense, four lanes", {{0, 10}, {0, 10}, {11, 20}, {11, 20}}, 4, {0, 1, 2, 3}},
        {"dense, two lanes", {{0, 10}, {0, 10}, {11, 20}, {11, 20}}, 2, {0, 1, 0, 1}},
    };
    // With two lanes, both are still taken when the first {11, 20} comes. They end alike, so it
    // goes to lane 0; lane 1 is then the first to be free and takes the last band.
    for (const auto& c : cases)
        EXPECT_EQ(stackLanes(c.spans, 2, c.lanes), c.expected) << c.name;
}

// Players 0 (Axis) and 1 (Allies); 2 on the Axis too.
demo::DemoEvent event(demo::DemoEventKind kind, int killer, int victim)
{
    // The fixed server time is what the marks' `at` is compared with.
    demo::DemoEvent event;
    event.serverTime = 5000;
    event.kind = kind;
    event.killer = killer;
    event.victim = victim;
    return event;
}

// Colour and symbol follow from the event and the killer's team, while the focused player may
// change only `own`. That is why one colour and one symbol are expected for all four focuses.
TEST(TimelineMarks, EachColourMeansOneThingWhoeverIsChosen)
{
    using Kind = demo::DemoEventKind;
    using Symbol = EventTimeline::Symbol;
    namespace colour = timelinecolour;
    const struct
    {
        const char* name;
        demo::DemoEvent event;
        // 1 is the Axis, 2 the Allies and 0 no team.
        int killerTeam;
        QColor colour;
        Symbol symbol;
        Symbol own[4]; // focused on nobody, then on players 0, 1 and 2
    } cases[] = {
        {"Axis kill",
         event(Kind::Kill, 0, 1),
         1,
         colour::Axis,
         Symbol::Tick,
         {Symbol::None, Symbol::OwnKill, Symbol::OwnDeath, Symbol::None}},
        {"Allies kill",
         event(Kind::Kill, 1, 0),
         2,
         colour::Allies,
         Symbol::Tick,
         {Symbol::None, Symbol::OwnDeath, Symbol::OwnKill, Symbol::None}},
        {"free-for-all kill",
         event(Kind::Kill, 1, 0),
         0,
         colour::NoTeam,
         Symbol::Tick,
         {Symbol::None, Symbol::OwnDeath, Symbol::OwnKill, Symbol::None}},
        {"team kill",
         event(Kind::TeamKill, 0, 2),
         1,
         colour::TeamKill,
         Symbol::TallTick,
         {Symbol::None, Symbol::OwnKill, Symbol::None, Symbol::OwnDeath}},
        {"suicide",
         event(Kind::Suicide, 0, 0),
         1,
         colour::NoTeam,
         Symbol::Tick,
         {Symbol::None, Symbol::OwnDeath, Symbol::None, Symbol::None}},
        {"the world",
         event(Kind::Suicide, -1, 1),
         0,
         colour::NoTeam,
         Symbol::Tick,
         {Symbol::None, Symbol::None, Symbol::OwnDeath, Symbol::None}},
        {"announcement naming a player",
         event(Kind::Announcement, 0, -1),
         1,
         colour::Announcement,
         Symbol::Flag,
         {Symbol::None, Symbol::None, Symbol::None, Symbol::None}},
    };
    for (const auto& c : cases) {
        // Here -1 means nobody is focused, but it is also the killer in a death by the world; the
        // two must not be taken for a match. In the suicide, player 0 is killer and victim at
        // once, and the death has to win.
        for (const int focus : {-1, 0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", focused on " << focus);
            const std::optional<EventTimeline::Mark> mark =
                timelineMark(c.event, c.killerTeam, focus);
            // The checks below dereference the mark, so the test stops here if there is none.
            ASSERT_TRUE(mark);
            EXPECT_EQ(mark->at, 5000);
            EXPECT_EQ(mark->colour, c.colour);
            EXPECT_EQ(mark->symbol, c.symbol);
            // Shifted by one, because focus -1 reads own[0] and player 2 reads own[3].
            EXPECT_EQ(mark->own, c.own[focus + 1]);
        }
    }
    // Chat gives no mark at all, even when the event carries the focused player.
    EXPECT_FALSE(timelineMark(event(Kind::Chat, 0, -1), 1, 0));
    EXPECT_FALSE(timelineMark(event(Kind::TeamChat, 0, -1), 1, 0));
    // No two looks share a colour.
    const QColor colours[] = {colour::Axis,         colour::Allies,   colour::NoTeam,
                              colour::TeamKill,     colour::OwnKill,  colour::OwnDeath,
                              colour::Announcement, colour::Highlight};
    // `b` starts past `a`, so no colour is compared with itself; eight colours make 28 pairs.
    for (std::size_t a = 0; a < std::size(colours); ++a) {
        for (std::size_t b = a + 1; b < std::size(colours); ++b)
            EXPECT_NE(colours[a], colours[b]) << a << " " << b;
    }
}

TEST(TimelineMarks, TheLegendNamesTheLooksShownInAFixedOrder)
{
    using Kind = demo::DemoEventKind;
    // Filled by position. %1 takes the name of the focused player, "Axe" below.
    const TimelineWords words{"Axis",          "Allies",   "Kills",   "Team kills",
                              "Announcements", "%1 kills", "%1 dies", "Highlights"};
    const auto legend = [&](const QList<demo::DemoEvent>& events, int focus, bool bands) {
        QList<EventTimeline::Mark> marks;
        // Player 1 is on the Allies' side and other killers count as Axis. The mark is
        // dereferenced at once, so only kinds of event that yield one may be passed in.
        for (const demo::DemoEvent& event : events)
            marks.append(*timelineMark(event, event.killer == 1 ? 2 : 1, focus));
        QStringList texts;
        for (const TimelineLegend::Entry& entry : timelineLegend(marks, bands, "Axe", words))
            texts << entry.text;
        return texts;
    };
    // The announcement is first here and fourth in the legend, which shows that the entries do not
    // follow the order of the events.
    const QList<demo::DemoEvent> match = {event(Kind::Announcement, -1, -1),
                                          event(Kind::Kill, 1, 0), event(Kind::TeamKill, 0, 2),
                                          event(Kind::Kill, 0, 1)};
    EXPECT_EQ(legend(match, 0, true), QStringList({"Axis", "Allies", "Team kills", "Announcements",
                                                   "Axe kills", "Axe dies", "Highlights"}));
    // With nobody focused no mark has an own symbol, so both entries about the player drop out.
    // Highlights goes because no bands are shown.
    EXPECT_EQ(legend(match, -1, false),
              QStringList({"Axis", "Allies", "Team kills", "Announcements"}));
    // A death by the world has the colour of no team even though team 1 is passed for it, so it is
    // listed under Kills. Focusing on the victim adds the entry for the death.
    EXPECT_EQ(legend({event(Kind::Suicide, -1, 2)}, 2, false), QStringList({"Kills", "Axe dies"}));
    EXPECT_EQ(legend({}, -1, false), QStringList());
}

// The timeline alone, 1000 pixels wide over 30 minutes.
class TimelineWidget : public testing::Test
{
protected:
    void SetUp() override
    {
        timeline.resize(1000, timeline.sizeHint().height());
        timeline.setSpan(0, 30 * Minute);
    }

    // `turn` is in Qt's eighths of a degree, 120 for one notch of a common wheel; a positive
    // vertical turn zooms in. The event is sent, not posted, so the view can be read as soon as
    // this returns.
    void wheel(int x, int turn, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::Orientation orientation = Qt::Vertical)
    {
        const QPoint angle = orientation == Qt::Vertical ? QPoint(0, turn) : QPoint(turn, 0);
        const QPointF at(x, timeline.height() / 4);
        QWheelEvent event(at, timeline.mapToGlobal(at), {}, angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&timeline, &event);
    }
    qint64 length() const { return timeline.view().to - timeline.view().from; }
    // How many pixels of the marks' box, in the middle column, are drawn in its colour.
    int boxHeight()
    {
        const QImage image = timeline.grab().toImage();
        const QRgb base = timeline.palette().color(QPalette::Base).rgb();
        int height = 0;
        // Counting matches, instead of measuring from the first to the last, leaves out whatever
        // is painted over the box in another colour.
        for (int y = 0; y < image.height(); ++y)
            height += image.pixel(image.width() / 2, y) == base;
        return height;
    }

    EventTimeline timeline;
};

TEST_F(TimelineWidget, IsHighEnoughForItsMarksAndGrowsWithTheFont)
{
    // The sizes below are in pixels at 96 dpi; at another resolution the test ends here.
    ASSERT_EQ(timeline.logicalDpiY(), 96);
    QFont font = timeline.font();
    font.setPixelSize(11);
    timeline.setFont(font);
    // A new font changes the size hint but not the size of this free-standing widget, so it is
    // resized by hand before each measurement.
    timeline.resize(1000, timeline.sizeHint().height());
    const int small = boxHeight();
    // The strip is 24 pixels at least, with the row of own marks and the lanes of bands.
    EXPECT_GE(small, 24 + 8);
    font.setPixelSize(30);
    timeline.setFont(font);
    timeline.resize(1000, timeline.sizeHint().height());
    // The font grows by 19 pixels, and the box has to gain at least 15.
    EXPECT_GE(boxHeight(), small + 15);
}

TEST_F(TimelineWidget, TheWheelZoomsAtThePointerAndMovesAlongWithShift)
{
    const int x = timeline.xOf(10 * Minute);
    const QList<AxisTick> wholeTicks = timeline.ticks();
    ASSERT_GE(wholeTicks.size(), 2);
    // Each step keeps the moment under the pointer where it is drawn.
    for (int i = 0; i < 20; ++i) {
        const qint64 under = timeline.timeAt(x);
        wheel(x, 120);
        EXPECT_NEAR(timeline.xOf(under), x, 1) << i;
        // One notch takes a third off, from 30 minutes to 20. At that rate the fifteenth turn
        // would pass below 5 seconds, so the remaining turns push against the limit.
        if (i == 0) {
            EXPECT_EQ(length(), 20 * Minute);
        }
    }
    EXPECT_EQ(length(), 5 * Second) << "no closer than a few seconds";
    const QList<AxisTick> zoomedTicks = timeline.ticks();
    ASSERT_GE(zoomedTicks.size(), 2);
    EXPECT_LT(zoomedTicks[1].at - zoomedTicks[0].at, wholeTicks[1].at - wholeTicks[0].at);
    // The span starts at 0 and has no match clock, so labels stay on whole seconds of the
    // recording even this close.
    EXPECT_EQ(zoomedTicks[0].at % Second, 0);

    // Out a few steps, then along: down the wheel with Shift moves later, sideways too.
    for (int i = 0; i < 12; ++i)
        wheel(x, -120);
    // Zoomed out only part of the way, the view has room on both sides. At an end of the span it
    // would be stopped short of the eighth expected below.
    const EventTimeline::Range before = timeline.view();
    wheel(x, -120, Qt::ShiftModifier);
    EXPECT_EQ(timeline.view().from - before.from, length() / 8);
    // A sideways turn needs no Shift, and a positive one goes earlier. It covers the same eighth,
    // so the view comes back exactly.
    wheel(x, 120, Qt::NoModifier, Qt::Horizontal);
    EXPECT_EQ(timeline.view(), before);
    // More turns than are needed, so the view must also stop at the whole span.
    for (int i = 0; i < 20; ++i)
        wheel(x, -120);
    EXPECT_EQ(timeline.view(), (EventTimeline::Range{0, 30 * Minute})) << "out to the whole";
}

TEST_F(TimelineWidget, ZoomedTheBarAboveMovesItAndTheChosenMomentStaysInSight)
{
    QTest::keyClick(&timeline, Qt::Key_Plus);
    QTest::keyClick(&timeline, Qt::Key_Plus);
    // With less than half the span in view, a view at the end starts after 15:00. The moment at
    // 2:00 chosen below is then out of sight, so the view has to move to show it.
    ASSERT_LT(length(), 15 * Minute);
    const qint64 shown = length();
    // The bar above stands for the whole span: a press at its end shows the end.
    QTest::mousePress(&timeline, Qt::LeftButton, {}, QPoint(timeline.width() - 2, 1));
    QTest::mouseRelease(&timeline, Qt::LeftButton, {}, QPoint(timeline.width() - 2, 1));
    EXPECT_EQ(timeline.view(), (EventTimeline::Range{30 * Minute - shown, 30 * Minute}));
    EXPECT_TRUE(timeline.range().isEmpty()) << "no stretch chosen by it";

    timeline.setCurrent(2 * Minute);
    EXPECT_LE(timeline.view().from, 2 * Minute);
    EXPECT_GE(timeline.view().to, 2 * Minute);
    EXPECT_EQ(length(), shown);
    // Two steps out undo the two steps in.
    QTest::keyClick(&timeline, Qt::Key_Minus);
    QTest::keyClick(&timeline, Qt::Key_Minus);
    EXPECT_EQ(timeline.view(), (EventTimeline::Range{0, 30 * Minute}));
}

} // namespace
} // namespace krellix
