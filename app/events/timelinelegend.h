#pragma once

#include "app/events/timelinesymbols.h"

#include <QList>
#include <QWidget>

namespace krellix {

// What each look of the timeline's marks means: its symbol in its colour, then a few words,
// the entries side by side and on as many lines as the width needs.
class TimelineLegend : public QWidget
{
    Q_OBJECT

public:
    struct Entry
    {
        QColor colour;
        TimelineSymbol symbol = TimelineSymbol::Tick;
        QString text;
        bool operator==(const Entry&) const = default;
    };

    explicit TimelineLegend(QWidget* parent = nullptr);

    void setEntries(QList<Entry> entries);
    const QList<Entry>& entries() const { return entries_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where each entry goes over `width` pixels.
    QList<QRect> places(int width) const;

    QList<Entry> entries_;
};

} // namespace krellix
