/*
 * Draws a strip with coloured marks at moments of a span and reports a left click near one. Each
 * setter stores its value and asks for a repaint; painting and clicking both place marks through
 * xOf(), so what is drawn and what is hit agree. The order that setMarks() gives the list decides
 * which marks lie on top and which one wins a tie.
 */
#include "toolkit/eventtimeline.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace krellix {

namespace {

constexpr int Margin = 4;    // room for the marks at the strip's ends
constexpr int PickReach = 4; // pixels either side of a mark that still pick it

} // namespace

EventTimeline::EventTimeline(QWidget* parent) : QWidget(parent)
{
    // Layouts keep the height at that of sizeHint() and may stretch the width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EventTimeline::setSpan(qint64 from, qint64 to)
{
    from_ = from;
    // A reversed span becomes an empty one, for which xOf() puts everything at the left margin.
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

void EventTimeline::setCurrent(qint64 at)
{
    current_ = at;
    update();
}

QSize EventTimeline::sizeHint() const
{
    return {400, fontMetrics().height() + 6};
}

QSize EventTimeline::minimumSizeHint() const
{
    return {2 * Margin + 20, fontMetrics().height() + 6};
}

// Multiplies before dividing, since integer division would otherwise lose the fraction. With a
// width of 408 and a span of 0 to 1000, moment 250 lands at 4 + 250 * 400 / 1000 = 104.
int EventTimeline::xOf(qint64 at) const
{
    const int width = std::max(1, this->width() - 2 * Margin);
    if (to_ <= from_)
        return Margin;
    const qint64 clamped = std::clamp(at, from_, to_);
    return Margin + int((clamped - from_) * width / (to_ - from_));
}

void EventTimeline::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect strip = rect().adjusted(0, 2, 0, -2);
    painter.fillRect(strip, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(strip.adjusted(0, 0, -1, -1));

    // Marks that are not tall start a third of the way down.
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
}

void EventTimeline::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int x = event->position().toPoint().x();
    const Mark* nearest = nullptr;
    int distance = PickReach + 1;
    for (const Mark& mark : std::as_const(marks_)) {
        const int away = std::abs(xOf(mark.at) - x);
        // Among marks equally near, the tall one drawn on top wins.
        if (away <= distance) {
            nearest = &mark;
            distance = away;
        }
    }
    if (nearest)
        emit markPicked(nearest->id);
}

} // namespace krellix
