#include "app/events/eventtimeline.h"

#include "core/demo/detailstexts.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>
#include <limits>
#include <utility>

namespace krellix {

namespace {

constexpr int Margin = 4;     // room for the marks and labels at the strip's ends
constexpr int PickReach = 4;  // pixels either side of a mark that still tell what it is
constexpr int TickLength = 3; // below the strip
constexpr int LabelGap = 12;  // pixels at least between two labels of the axis

// The steps between ticks, from which the smallest that leaves room for the labels is taken.
constexpr qint64 TickStepsMs[] = {1000,   2000,   5000,   10000,  15000,   30000,  60000,
                                  120000, 300000, 600000, 900000, 1800000, 3600000};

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
    update();
}

void EventTimeline::setMarks(QList<Mark> marks)
{
    marks_ = std::move(marks);
    // The tall marks are drawn last, over the others.
    std::stable_sort(marks_.begin(), marks_.end(),
                     [](const Mark& a, const Mark& b) { return !a.tall && b.tall; });
    update();
}

void EventTimeline::setBands(QList<Band> bands)
{
    bands_ = std::move(bands);
    update();
}

void EventTimeline::setTickText(std::function<QString(qint64)> tickText)
{
    tickText_ = std::move(tickText);
    update();
}

void EventTimeline::setCurrent(qint64 at, int id)
{
    current_ = at;
    currentId_ = id;
    update();
}

QSize EventTimeline::sizeHint() const
{
    return {400, 2 * fontMetrics().height() + TickLength + 4};
}

QSize EventTimeline::minimumSizeHint() const
{
    return {2 * Margin + 20, sizeHint().height()};
}

int EventTimeline::xOf(qint64 at) const
{
    const int width = std::max(1, this->width() - 2 * Margin);
    if (to_ <= from_)
        return Margin;
    const qint64 clamped = std::clamp(at, from_, to_);
    return Margin + int((clamped - from_) * width / (to_ - from_));
}

qint64 EventTimeline::timeAt(int x) const
{
    const int width = std::max(1, this->width() - 2 * Margin);
    if (to_ <= from_)
        return from_;
    return from_ + qint64(std::clamp(x - Margin, 0, width)) * (to_ - from_) / width;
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

QRect EventTimeline::stripRect() const
{
    return {0, 1, width(), fontMetrics().height() + 2};
}

void EventTimeline::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect strip = stripRect();
    painter.fillRect(strip, palette().color(QPalette::Base));
    for (const Band& band : std::as_const(bands_)) {
        QColor colour = band.colour;
        colour.setAlpha(70);
        const int left = xOf(band.from) - 1;
        painter.fillRect(
            QRect(left, strip.top(), std::max(3, xOf(band.to) - left + 2), strip.height()), colour);
    }
    paintRange(painter, strip);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(strip.adjusted(0, 0, -1, -1));

    const int low = strip.top() + strip.height() / 3;
    for (const Mark& mark : std::as_const(marks_)) {
        painter.setPen(QPen(mark.colour, 2));
        const int x = xOf(mark.at);
        painter.drawLine(x, mark.tall ? strip.top() + 2 : low, x, strip.bottom() - 2);
    }
    if (current_ >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        const int x = xOf(current_);
        painter.drawLine(x, strip.top(), x, strip.bottom());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = strip.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    paintAxis(painter);
}

// Over the highlights' bands and under the marks, edged so that it reads apart from them.
void EventTimeline::paintRange(QPainter& painter, const QRect& strip)
{
    if (range_.isEmpty())
        return;
    const int left = xOf(range_.from);
    const int right = std::max(left + 1, xOf(range_.to));
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(110);
    painter.fillRect(QRect(left, strip.top(), right - left + 1, strip.height()), fill);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.drawLine(left, strip.top(), left, strip.bottom());
    painter.drawLine(right, strip.top(), right, strip.bottom());
}

// Ticks as far apart as their labels need, each labelled with the time it stands for.
void EventTimeline::paintAxis(QPainter& painter)
{
    if (to_ <= from_)
        return;
    const QFontMetrics metrics = fontMetrics();
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("+00:00")) + LabelGap;
    const int width = std::max(1, this->width() - 2 * Margin);
    qint64 step = TickStepsMs[std::size(TickStepsMs) - 1];
    for (const qint64 candidate : TickStepsMs) {
        if (candidate * width / (to_ - from_) >= labelWidth) {
            step = candidate;
            break;
        }
    }
    const int top = stripRect().bottom() + 1;
    painter.setPen(palette().color(QPalette::WindowText));
    int freeFrom = 0; // where the next label may start
    for (qint64 at = from_; at <= to_; at += step) {
        const int x = xOf(at);
        painter.drawLine(x, top, x, top + TickLength - 1);
        const QString label = tickText_ ? tickText_(at) : demo::lengthText(at - from_);
        const int advance = metrics.horizontalAdvance(label);
        const int left = std::clamp(x - advance / 2, 0, this->width() - advance);
        if (left < freeFrom)
            continue;
        painter.drawText(QRect(left, top + TickLength, advance, metrics.height()), Qt::AlignCenter,
                         label);
        freeFrom = left + advance + LabelGap / 2;
    }
}

const EventTimeline::Mark* EventTimeline::nearestMark(int x, int reach) const
{
    const Mark* nearest = nullptr;
    int distance = reach + 1;
    for (const Mark& mark : std::as_const(marks_)) {
        const int away = std::abs(xOf(mark.at) - x);
        // Among marks equally near, the tall one drawn on top wins.
        if (away <= distance) {
            nearest = &mark;
            distance = away;
        }
    }
    return nearest;
}

// The mark just after (or before) the chosen moment; the first (or last) when none is chosen.
const EventTimeline::Mark* EventTimeline::markBesideCurrent(bool after) const
{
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
    pressedX_ = event->position().toPoint().x();
    dragging_ = false;
}

// Past the desktop's drag distance the press starts a stretch rather than a click.
void EventTimeline::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedX_ < 0 || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const int x = event->position().toPoint().x();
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
    if (event->button() != Qt::LeftButton || pressedX_ < 0)
        return QWidget::mouseReleaseEvent(event);
    const int pressedX = std::exchange(pressedX_, -1);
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

// The first click of the two picked the mark already.
void EventTimeline::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    const int x = event->position().toPoint().x();
    if (const Mark* nearest = nearestMark(x, std::numeric_limits<int>::max() - 1))
        emit markActivated(nearest->id);
}

void EventTimeline::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !range_.isEmpty()) {
        clearRange();
        emit rangeChanged(range_);
        return;
    }
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        return QWidget::keyPressEvent(event);
    if (const Mark* beside = markBesideCurrent(event->key() == Qt::Key_Right))
        emit markPicked(beside->id);
}

bool EventTimeline::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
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
