#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace krellix {

// A strip that stands for a recording's length, with a mark at each moment of interest and
// a line at the chosen one. A click on or near a mark picks it.
class EventTimeline : public QWidget
{
    Q_OBJECT

public:
    struct Mark
    {
        qint64 at = 0; // server time, ms
        QColor colour;
        int id = -1;       // handed back when the mark is picked
        bool tall = false; // drawn above the others: the moments that matter most
    };

    explicit EventTimeline(QWidget* parent = nullptr);

    // The span the strip stands for; marks outside it are drawn at its ends.
    void setSpan(qint64 from, qint64 to);
    void setMarks(QList<Mark> marks);
    // The chosen moment; negative for none.
    void setCurrent(qint64 at);
    const QList<Mark>& marks() const { return marks_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void markPicked(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int xOf(qint64 at) const;

    qint64 from_ = 0;
    qint64 to_ = 0;
    qint64 current_ = -1;
    QList<Mark> marks_;
};

} // namespace krellix
