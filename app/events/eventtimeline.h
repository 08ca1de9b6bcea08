#pragma once

#include "app/events/timelineaxis.h"
#include "app/events/timelinesymbols.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace krellix {

// A strip that stands for a recording's length, over a time axis in round values of the match
// clock: a tick at each moment of interest, the chosen player's own kills and deaths marked
// above theirs, the stretches worth watching as bands in lanes of their own below, the chosen
// moment as a cursor line. A click picks the nearest mark, a double click watches it, the arrow
// keys pick the one before or after the chosen moment; the pointer over a mark tells what
// happened there. A drag along the strip chooses a stretch of time, shown as a band of its own
// until another mark or stretch is chosen (Esc drops it). The wheel (or + and -) zooms in on the
// stretch under the pointer, Shift with the wheel moves along; while zoomed, a bar above shows the
// stretch shown within the whole and moves it when dragged.
class EventTimeline : public QWidget
{
    Q_OBJECT

public:
    using Symbol = TimelineSymbol;
    struct Mark
    {
        qint64 at = 0; // server time, ms
        QColor colour;
        int id = -1; // handed back when the mark is picked; orders marks of one time
        Symbol symbol = Symbol::Tick;
        Symbol own = Symbol::None; // OwnKill or OwnDeath: one of the chosen player's moments
        QString text;              // the tooltip
    };
    struct Band
    {
        qint64 from = 0; // server times, ms
        qint64 to = 0;
        QColor colour;
    };

    explicit EventTimeline(QWidget* parent = nullptr);

    // The span the strip stands for, shown whole; marks outside it are drawn at its ends.
    void setSpan(qint64 from, qint64 to);
    void setMarks(QList<Mark> marks);
    void setBands(QList<Band> bands);
    // How the axis tells a server time; the time since the span's start when not set.
    void setClock(MatchClock clock);
    // The chosen moment and its mark's id; a negative time for none. Zoomed, the strip moves to
    // show it.
    void setCurrent(qint64 at, int id = -1);
    const QList<Mark>& marks() const { return marks_; }
    // Where the strip draws a server time, in the widget's coordinates.
    int xOf(qint64 at) const;
    // The server time drawn at x, within the span.
    qint64 timeAt(int x) const;

    // A stretch of time; none when from > to.
    struct Range
    {
        qint64 from = 0;
        qint64 to = -1;
        bool isEmpty() const { return from > to; }
        bool operator==(const Range&) const = default;
    };
    // The stretch chosen by a drag.
    Range range() const { return range_; }
    void clearRange();
    // The stretch the strip shows: the whole span unless zoomed.
    Range view() const { return {viewFrom_, viewTo_}; }
    // The axis's labels as they are drawn now.
    QList<AxisTick> ticks() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void markPicked(int id);
    // The nearest mark was double-clicked: the moment to watch.
    void markActivated(int id);
    // A drag chose the stretch from `from` to `to` (server times) or dropped it (empty).
    void rangeChanged(const krellix::EventTimeline::Range& range);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The rows the widget is drawn in, from the top, sized by the font and the screen: the bar of
    // the stretch shown, the chosen player's marks, the ticks, the highlights' lanes, the axis.
    struct Rows
    {
        QRect overview, own, strip, bands, axis;
    };
    static constexpr int Margin = 4; // room for the marks and labels at the strip's ends
    Rows rows() const;
    void paintOverview(QPainter& painter, const QRect& row);
    void paintBands(QPainter& painter, const QRect& row);
    void paintRange(QPainter& painter, const Rows& rows);
    void paintMarks(QPainter& painter, const Rows& rows);
    void paintCursor(QPainter& painter, const Rows& rows);
    void paintAxis(QPainter& painter, const QRect& row);
    void setRange(Range range);
    // Shows the stretch from `from` to `to`, kept within the span and no shorter than a few
    // seconds.
    void setView(qint64 from, qint64 to);
    void zoom(double factor, qint64 around);
    void moveViewTo(int x);
    bool zoomed() const { return viewFrom_ > from_ || viewTo_ < to_; }
    const Mark* nearestMark(int x, int reach) const;
    const Mark* markBesideCurrent(bool after) const;

    qint64 from_ = 0;
    qint64 to_ = 0;
    qint64 viewFrom_ = 0;
    qint64 viewTo_ = 0;
    qint64 current_ = -1;
    int currentId_ = -1;
    QList<Mark> marks_;
    QList<Band> bands_;
    MatchClock clock_;
    Range range_;
    int pressedX_ = -1; // where the left button went down; -1 when it is up
    bool dragging_ = false;
    bool movingView_ = false; // the press was on the bar of the stretch shown
};

} // namespace krellix
