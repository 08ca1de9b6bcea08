#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

namespace krellix {

// A strip that stands for a recording's length, over a time axis: a mark at each moment of
// interest, a band over each stretch worth watching and a line at the chosen moment. A click
// picks the nearest mark, a double click watches it, the arrow keys pick the one before or after
// the chosen moment; the pointer over a mark tells what happened there. A drag along the strip
// chooses a stretch of time, shown as a band of its own until another mark or stretch is chosen
// (Esc drops it).
class EventTimeline : public QWidget
{
    Q_OBJECT

public:
    struct Mark
    {
        qint64 at = 0; // server time, ms
        QColor colour;
        int id = -1;       // handed back when the mark is picked; orders marks of one time
        bool tall = false; // drawn above the others: the moments that matter most
        QString text;      // the tooltip
    };
    struct Band
    {
        qint64 from = 0; // server times, ms
        qint64 to = 0;
        QColor colour;
    };

    explicit EventTimeline(QWidget* parent = nullptr);

    // The span the strip stands for; marks outside it are drawn at its ends.
    void setSpan(qint64 from, qint64 to);
    void setMarks(QList<Mark> marks);
    void setBands(QList<Band> bands);
    // How the axis labels a server time; the time since the span's start when not set.
    void setTickText(std::function<QString(qint64)> tickText);
    // The chosen moment and its mark's id; a negative time for none.
    void setCurrent(qint64 at, int id = -1);
    const QList<Mark>& marks() const { return marks_; }
    // Where the strip draws a server time, in the widget's coordinates.
    int xOf(qint64 at) const;
    // The server time drawn at x, within the span.
    qint64 timeAt(int x) const;

    // The stretch chosen by a drag; none when from > to.
    struct Range
    {
        qint64 from = 0;
        qint64 to = -1;
        bool isEmpty() const { return from > to; }
    };
    Range range() const { return range_; }
    void clearRange();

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
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect stripRect() const;
    void paintAxis(QPainter& painter);
    void paintRange(QPainter& painter, const QRect& strip);
    void setRange(Range range);
    const Mark* nearestMark(int x, int reach) const;
    const Mark* markBesideCurrent(bool after) const;

    qint64 from_ = 0;
    qint64 to_ = 0;
    qint64 current_ = -1;
    int currentId_ = -1;
    QList<Mark> marks_;
    QList<Band> bands_;
    std::function<QString(qint64)> tickText_;
    Range range_;
    int pressedX_ = -1; // where the left button went down; -1 when it is up
    bool dragging_ = false;
};

} // namespace krellix
