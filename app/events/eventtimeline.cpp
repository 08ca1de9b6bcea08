/*
 * Holds a timeline's span, view and chosen moment, and turns mouse, wheel and key input into
 * changes or signals. The view is the part of the span on screen; setView keeps it in bounds, and
 * xOf and timeAt convert between pixels and times by it. A left press moves the view, becomes a
 * drag or, on release, picks a mark. Picking only emits an id; the cursor moves when setCurrent is
 * called. setSpan shows the whole span again, so it belongs before setCurrent.
 */
#include "app/events/eventtimeline.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace krellix {

namespace {

constexpr int PickReach = 4;          // pixels either side of a mark that still tell what it is
constexpr qint64 ShortestView = 5000; // ms: zoomed in no further
constexpr double ZoomStep = 1.5;      // the stretch shown shrinks or grows by this each step
constexpr int MoveSteps = 8;          // a wheel's step moves the stretch shown this part of it

} // namespace

EventTimeline::EventTimeline(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void EventTimeline::setSpan(qint64 from, qint64 to)
{
    from_ = from;
    to_ = std::max(from, to);
    viewFrom_ = from_;
    viewTo_ = to_;
    // Set here and in setClock, so the two may be called in either order.
    if (!clock_.countsDown())
        clock_.start = from_;
    update();
}

void EventTimeline::setMarks(QList<Mark> marks)
{
    marks_ = std::move(marks);
    update();
}

void EventTimeline::setBands(QList<Band> bands)
{
    bands_ = std::move(bands);
    update();
}

void EventTimeline::setClock(MatchClock clock)
{
    clock_ = std::move(clock);
    if (!clock_.countsDown())
        clock_.start = from_;
    update();
}

void EventTimeline::setCurrent(qint64 at, int id)
{
    current_ = at;
    currentId_ = id;
    // A moment in view leaves the view alone; one outside it is centred. In a span of 0 to 60000,
    // a view 20000 long moves to 20000 to 40000 for 30000, but stops at 40000 to 60000 for 58000.
    if (at >= 0 && (at < viewFrom_ || at > viewTo_)) {
        const qint64 half = (viewTo_ - viewFrom_) / 2;
        setView(at - half, at + half);
    }
    update();
}

QSize EventTimeline::sizeHint() const
{
    return {400, rows().axis.bottom() + 1};
}

QSize EventTimeline::minimumSizeHint() const
{
    return {2 * Margin + 20, sizeHint().height()};
}

int EventTimeline::xOf(qint64 at) const
{
    const int width = std::max(1, this->width() - 2 * Margin);
    if (viewTo_ <= viewFrom_)
        return Margin;
    // Clamped to the span, not the view, so a moment out of view falls outside the widget. With
    // 400 pixels between the margins and a view of 10000 to 20000, 15000 lies at 204 and 5000 at
    // -196.
    const qint64 clamped = std::clamp(at, from_, to_);
    return Margin + int((clamped - viewFrom_) * width / (viewTo_ - viewFrom_));
}

qint64 EventTimeline::timeAt(int x) const
{
    const int width = std::max(1, this->width() - 2 * Margin);
    if (viewTo_ <= viewFrom_)
        return viewFrom_;
    // x is held between the margins, so a drag that leaves the widget ends at the view's edge.
    return viewFrom_ + qint64(std::clamp(x - Margin, 0, width)) * (viewTo_ - viewFrom_) / width;
}

void EventTimeline::setRange(Range range)
{
    range_ = range;
    update();
}

void EventTimeline::clearRange()
{
    setRange({});
}

void EventTimeline::setView(qint64 from, qint64 to)
{
    const qint64 span = to_ - from_;
    // The length is settled first, so that the start's upper bound cannot fall below from_. A span
    // under 5 seconds becomes its own shortest length. Asked for 58000 to 59000 in a span of 0 to
    // 60000, this shows 55000 to 60000.
    const qint64 length = std::clamp(to - from, std::min(ShortestView, span), span);
    viewFrom_ = std::clamp(from, from_, to_ - length);
    viewTo_ = viewFrom_ + length;
    update();
}

// The moment under `around` stays where it is drawn.
void EventTimeline::zoom(double factor, qint64 around)
{
    const qint64 length = viewTo_ - viewFrom_;
    if (length <= 0)
        return;
    const qint64 span = to_ - from_;
    // Limited here as well as in setView, since the start is worked out from the length really
    // shown; otherwise zooming at the limit would shift the view. Zooming in on 10000 in 0 to
    // 30000 gives 3334 to 23334, with 10000 still a third along.
    const qint64 zoomed = std::clamp(qint64(std::llround(double(length) * factor)),
                                     std::min(ShortestView, span), span);
    const qint64 from = around - (around - viewFrom_) * zoomed / length;
    setView(from, from + zoomed);
}

// Centres the stretch shown on the moment of the whole span that the bar above shows at x.
void EventTimeline::moveViewTo(int x)
{
    const int width = std::max(1, this->width() - 2 * Margin);
    const qint64 at = from_ + qint64(std::clamp(x - Margin, 0, width)) * (to_ - from_) / width;
    const qint64 half = (viewTo_ - viewFrom_) / 2;
    setView(at - half, at + half);
}

const EventTimeline::Mark* EventTimeline::nearestMark(int x, int reach) const
{
    const Mark* nearest = nullptr;
    // One past the reach, so that a mark exactly `reach` away counts. Callers that take any
    // distance pass the largest int less 1 to leave room.
    int distance = reach + 1;
    for (const Mark& mark : std::as_const(marks_)) {
        const int away = std::abs(xOf(mark.at) - x);
        // Among marks equally near, the tall one drawn on top wins.
        if (away < distance || (away == distance && mark.symbol != Symbol::Tick)) {
            nearest = &mark;
            distance = away;
        }
    }
    return nearest;
}

// The mark just after (or before) the chosen moment; the first (or last) when none is chosen.
const EventTimeline::Mark* EventTimeline::markBesideCurrent(bool after) const
{
    // Ids order the marks of one time, so the arrow keys stop at each: from (1000, 3) the next is
    // (1000, 5). The list need not be sorted.
    const auto key = [](const Mark& mark) { return std::pair(mark.at, mark.id); };
    const std::pair current(current_, currentId_);
    const Mark* beside = nullptr;
    for (const Mark& mark : std::as_const(marks_)) {
        if (current_ >= 0 && (after ? key(mark) <= current : key(mark) >= current))
            continue;
        if (!beside || (after ? key(mark) < key(*beside) : key(mark) > key(*beside)))
            beside = &mark;
    }
    return beside;
}

void EventTimeline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    if (zoomed() && rows().overview.contains(at)) {
        movingView_ = true;
        moveViewTo(at.x());
        return;
    }
    pressedX_ = at.x();
    dragging_ = false;
}

// Past the desktop's drag distance the press starts a stretch rather than a click.
void EventTimeline::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (movingView_ && (event->buttons() & Qt::LeftButton))
        return moveViewTo(x);
    if (pressedX_ < 0 || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    if (!dragging_ && std::abs(x - pressedX_) < QApplication::startDragDistance())
        return;
    dragging_ = true;
    const qint64 pressedAt = timeAt(pressedX_);
    const qint64 at = timeAt(x);
    setRange({std::min(pressedAt, at), std::max(pressedAt, at)});
}

// A click drops the stretch and picks the nearest mark; a drag's end hands its stretch on.
void EventTimeline::mouseReleaseEvent(QMouseEvent* event)
{
    // A press on the bar ends here, without a pick or a change to the chosen stretch.
    if (event->button() == Qt::LeftButton && std::exchange(movingView_, false))
        return;
    if (event->button() != Qt::LeftButton || pressedX_ < 0)
        return QWidget::mouseReleaseEvent(event);
    const int pressedX = std::exchange(pressedX_, -1);
    // A drag that returns to its first pixel has `from` equal to `to`. It goes on as a click, and
    // its stretch, not empty by isEmpty(), is dropped below.
    if (dragging_) {
        dragging_ = false;
        if (range_.to > range_.from) {
            emit rangeChanged(range_);
            return;
        }
    }
    if (!range_.isEmpty()) {
        clearRange();
        emit rangeChanged(range_);
    }
    if (const Mark* nearest = nearestMark(pressedX, std::numeric_limits<int>::max() - 1))
        emit markPicked(nearest->id);
}

// The wheel zooms at the pointer; turned sideways, or with Shift, it moves along the span.
void EventTimeline::wheelEvent(QWheelEvent* event)
{
    const QPoint turn = event->angleDelta();
    const int along = turn.x() != 0                              ? turn.x()
                      : (event->modifiers() & Qt::ShiftModifier) ? turn.y()
                                                                 : 0;
    if (along != 0) {
        // A notch is 120, so it moves the view by an eighth of its length: 2000 in a view of
        // 16000. The sign makes a turn down go later.
        const qint64 by = -qint64(along) * (viewTo_ - viewFrom_) / (MoveSteps * 120);
        setView(viewFrom_ + by, viewTo_ + by);
    } else if (turn.y() != 0) {
        // One notch up leaves 1 / 1.5 of the length, half a notch about 0.82 of it.
        zoom(std::pow(ZoomStep, -turn.y() / 120.0), timeAt(event->position().toPoint().x()));
    }
    event->accept();
}

// The first click of the two picked the mark already.
void EventTimeline::mouseDoubleClickEvent(QMouseEvent* event)
{
    // pressedX_ is left at -1, so the second release does not pick again.
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    const QPoint at = event->position().toPoint();
    // The overview bar only moves the stretch shown.
    if (zoomed() && rows().overview.contains(at))
        return;
    if (const Mark* nearest = nearestMark(at.x(), std::numeric_limits<int>::max() - 1))
        emit markActivated(nearest->id);
}

void EventTimeline::keyPressEvent(QKeyEvent* event)
{
    const qint64 centre = current_ >= viewFrom_ && current_ <= viewTo_
                              ? current_
                              : viewFrom_ + (viewTo_ - viewFrom_) / 2;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Without a stretch to drop, Esc is left to the parent.
        if (range_.isEmpty())
            return QWidget::keyPressEvent(event);
        clearRange();
        emit rangeChanged(range_);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return zoom(1 / ZoomStep, centre);
    case Qt::Key_Minus:
        return zoom(ZoomStep, centre);
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (const Mark* beside = markBesideCurrent(event->key() == Qt::Key_Right))
            emit markPicked(beside->id);
        return;
    default:
        return QWidget::keyPressEvent(event);
    }
}

bool EventTimeline::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // A tooltip needs the pointer near, where a click takes the nearest mark at any distance.
    const Mark* mark = nearestMark(help->pos().x(), PickReach);
    if (mark && !mark->text.isEmpty()) {
        QToolTip::showText(help->globalPos(), mark->text, this);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

} // namespace krellix
