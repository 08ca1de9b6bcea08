// How the timeline is drawn and where each of its rows goes.

#include "app/events/eventtimeline.h"

#include "app/events/timelinecolours.h"
#include "app/events/timelinelanes.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace krellix {

namespace {

constexpr int TickLength = 3; // below the strip
constexpr int LabelGap = 12;  // pixels at least between two labels of the axis
constexpr int BandLanes = 3;  // highlights that overlap stack up to this many deep
constexpr int BandGap = 2;    // pixels at least between two highlights in one lane

using timelinesymbol::drawFlagHead;
using timelinesymbol::drawTick;
using timelinesymbol::drawTriangle;
using timelinesymbol::MarkWidth;

bool isTall(EventTimeline::Symbol symbol)
{
    return symbol == EventTimeline::Symbol::TallTick || symbol == EventTimeline::Symbol::Flag;
}

} // namespace

EventTimeline::Rows EventTimeline::rows() const
{
    const int line = fontMetrics().height();
    const double scale = logicalDpiY() / 96.0;
    const auto scaled = [scale](int pixels) {
        return std::max(pixels, int(std::lround(pixels * scale)));
    };
    Rows rows;
    int top = 0;
    const auto next = [&](int height, int gapAfter) {
        const QRect row(0, top, width(), height);
        top += height + gapAfter;
        return row;
    };
    // The marks' strip: the chosen player's own marks along its top, the ticks below them.
    const int strip = std::max(scaled(24), line * 3 / 2);
    const int own = std::max(scaled(7), strip * 3 / 10);
    rows.overview = next(std::max(scaled(3), line / 5), 0);
    rows.own = next(own, 0);
    rows.strip = next(strip - own, 0);
    const int lane = std::max(scaled(3), line / 5);
    rows.bands = next(BandLanes * lane + BandLanes, 0);
    rows.axis = next(TickLength + line, 0);
    return rows;
}

QList<AxisTick> EventTimeline::ticks() const
{
    if (viewTo_ <= viewFrom_)
        return {};
    const int labelWidth = fontMetrics().horizontalAdvance(QStringLiteral("+00:00")) + LabelGap;
    const qint64 step = axisStep(viewTo_ - viewFrom_, width() - 2 * Margin, labelWidth);
    return axisTicks(clock_, viewFrom_, viewTo_, step);
}

void EventTimeline::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const Rows rows = this->rows();
    const QRect box = rows.own.united(rows.strip).united(rows.bands);
    painter.fillRect(box, palette().color(QPalette::Base));
    paintBands(painter, rows.bands);
    paintRange(painter, rows);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    paintCursor(painter, rows);
    paintMarks(painter, rows);
    if (zoomed())
        paintOverview(painter, rows.overview);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = box.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    paintAxis(painter, rows.axis);
}

// The whole span as a track, the stretch shown on it as a thumb.
void EventTimeline::paintOverview(QPainter& painter, const QRect& row)
{
    const int width = std::max(1, this->width() - 2 * Margin);
    const auto xOnTrack = [&](qint64 at) {
        return Margin + int((at - from_) * width / std::max<qint64>(1, to_ - from_));
    };
    painter.fillRect(row.adjusted(Margin, 0, -Margin, 0), palette().color(QPalette::Mid));
    const int left = xOnTrack(viewFrom_);
    painter.fillRect(QRect(left, row.top(), std::max(4, xOnTrack(viewTo_) - left), row.height()),
                     palette().color(QPalette::WindowText));
}

// Each highlight in the first lane where it keeps apart from the others.
void EventTimeline::paintBands(QPainter& painter, const QRect& row)
{
    QList<PixelSpan> spans;
    spans.reserve(bands_.size());
    for (const Band& band : std::as_const(bands_)) {
        const int left = xOf(band.from);
        spans.append({left, std::max(left + MarkWidth, xOf(band.to))});
    }
    const QList<int> lanes = stackLanes(spans, BandGap, BandLanes);
    const int laneHeight = (row.height() - BandLanes) / BandLanes;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (spans[i].right < 0 || spans[i].left > width())
            continue;
        const int top = row.top() + lanes[i] * (laneHeight + 1);
        painter.fillRect(QRect(spans[i].left, top, spans[i].right - spans[i].left + 1, laneHeight),
                         bands_[i].colour);
    }
}

// Over the highlights' bands and under the marks, edged so that it reads apart from them.
void EventTimeline::paintRange(QPainter& painter, const Rows& rows)
{
    if (range_.isEmpty())
        return;
    const int left = xOf(range_.from);
    const int right = std::max(left + 1, xOf(range_.to));
    const int top = rows.own.top(), bottom = rows.bands.bottom();
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(110);
    painter.fillRect(QRect(left, top, right - left + 1, bottom - top + 1), fill);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.drawLine(left, top, left, bottom);
    painter.drawLine(right, top, right, bottom);
}

// The short ticks first, the tall ones over them, then the heads of the flags and the chosen
// player's own marks above; the pen changes only where the colour does.
void EventTimeline::paintMarks(QPainter& painter, const Rows& rows)
{
    const QRect& strip = rows.strip;
    const int low = strip.top() + strip.height() * 2 / 5;
    const int head = std::max(5, strip.height() / 4);
    const auto shown = [&](int x) { return x >= -head && x <= width() + head; };
    QColor penColour;
    for (const bool tall : {false, true}) {
        for (const Mark& mark : std::as_const(marks_)) {
            const int x = xOf(mark.at);
            if (mark.symbol == Symbol::None || isTall(mark.symbol) != tall || !shown(x))
                continue;
            if (mark.colour != penColour) {
                penColour = mark.colour;
                painter.setPen(QPen(penColour, MarkWidth, Qt::SolidLine, Qt::FlatCap));
            }
            drawTick(painter, x, tall ? strip.top() + 2 : low, strip.bottom() - 1);
        }
    }
    painter.setPen(Qt::NoPen);
    const int size = rows.own.height() - 1;
    for (const Mark& mark : std::as_const(marks_)) {
        const int x = xOf(mark.at);
        if (!shown(x))
            continue;
        if (mark.symbol == Symbol::Flag) {
            painter.setBrush(mark.colour);
            drawFlagHead(painter, x, strip.top() + 1, head);
        }
        if (mark.own != Symbol::None) {
            const bool kill = mark.own == Symbol::OwnKill;
            painter.setBrush(kill ? timelinecolour::OwnKill : timelinecolour::OwnDeath);
            drawTriangle(painter, x, kill ? rows.own.bottom() : rows.own.top() + 1, size, kill);
        }
    }
    painter.setBrush(QBrush());
}

// A line through the strip, left out where the ticks are so that the chosen one still shows in
// its colour, over a light column behind them.
void EventTimeline::paintCursor(QPainter& painter, const Rows& rows)
{
    if (current_ < 0)
        return;
    const int x = xOf(current_);
    QColor column = palette().color(QPalette::Highlight);
    column.setAlpha(90);
    painter.fillRect(QRect(x - 3, rows.strip.top(), 7, rows.strip.height()), column);
    painter.setPen(QPen(palette().color(QPalette::Text), MarkWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(x, rows.own.top(), x, rows.strip.top() - 1);
    painter.drawLine(x, rows.bands.top(), x, rows.bands.bottom());
}

// Ticks where the clock reads round values, each labelled unless it would touch the one before.
void EventTimeline::paintAxis(QPainter& painter, const QRect& row)
{
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().color(QPalette::WindowText));
    int freeFrom = 0; // where the next label may start
    for (const AxisTick& tick : ticks()) {
        const int x = xOf(tick.at);
        painter.drawLine(x, row.top(), x, row.top() + TickLength - 1);
        const int advance = metrics.horizontalAdvance(tick.label);
        const int left = std::clamp(x - advance / 2, 0, std::max(0, width() - advance));
        if (left < freeFrom)
            continue;
        painter.drawText(QRect(left, row.top() + TickLength, advance, metrics.height()),
                         Qt::AlignCenter, tick.label);
        freeFrom = left + advance + LabelGap / 2;
    }
}

} // namespace krellix
