#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

namespace krellix {

// A strip that stands for a recording's length, over a time axis: a mark at each moment of
// interest, a band over each stretch worth watching and a line at the chosen moment. A click
// picks the nearest mark, the arrow keys the one before or after the chosen moment; the
// pointer over a mark tells what happened there.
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void markPicked(int id);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect stripRect() const;
    void paintAxis(QPainter& painter);
    const Mark* nearestMark(int x, int reach) const;
    const Mark* markBesideCurrent(bool after) const;

    qint64 from_ = 0;
    qint64 to_ = 0;
    qint64 current_ = -1;
    int currentId_ = -1;
    QList<Mark> marks_;
    QList<Band> bands_;
    std::function<QString(qint64)> tickText_;
};

} // namespace krellix
