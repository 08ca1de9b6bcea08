/*
 * Lays out and paints a legend that wraps like text. For a given width, places works out one
 * rectangle per entry, in the entries' order; heightForWidth, sizeHint and paintEvent all go by
 * it, so the height asked for fits what is drawn. No layout is kept: each call measures the
 * entries anew in the current font.
 */
#include "app/events/timelinelegend.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace krellix {

namespace {

constexpr int EntryGap = 12; // pixels between two entries
constexpr int SymbolGap = 3; // between an entry's symbol and its words

} // namespace

TimelineLegend::TimelineLegend(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TimelineLegend::setEntries(QList<Entry> entries)
{
    if (entries == entries_)
        return;
    entries_ = std::move(entries);
    // Drawn, not written: its words told to whoever reads the screen aloud.
    QStringList texts;
    for (const Entry& entry : std::as_const(entries_))
        texts.append(entry.text);
    setAccessibleDescription(texts.join(QStringLiteral(", ")));
    // The size hints depend on the entries, so the layout has to ask for them again; a repaint
    // alone would keep the old height.
    updateGeometry();
    update();
}

QList<QRect> TimelineLegend::places(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    QList<QRect> places;
    int x = 0, y = 0;
    for (const Entry& entry : entries_) {
        const int entryWidth = line + SymbolGap + metrics.horizontalAdvance(entry.text);
        // `x > 0` keeps an entry wider than `width` on the line it starts, instead of leaving an
        // empty line above it.
        if (x > 0 && x + entryWidth > width) {
            x = 0;
            y += line;
        }
        places.append(QRect(x, y, entryWidth, line));
        x += entryWidth + EntryGap;
    }
    return places;
}

int TimelineLegend::heightForWidth(int width) const
{
    const QList<QRect> places = this->places(width);
    // QRect's bottom() is its last row, hence the + 1: two lines of 15 pixels end at row 29 and
    // need 30.
    return places.isEmpty() ? fontMetrics().height() : places.constLast().bottom() + 1;
}

QSize TimelineLegend::sizeHint() const
{
    const QList<QRect> places = this->places(QWIDGETSIZE_MAX);
    return {places.isEmpty() ? 0 : places.constLast().right() + 1, fontMetrics().height()};
}

QSize TimelineLegend::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void TimelineLegend::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QList<QRect> places = this->places(width());
    if (places.isEmpty())
        return;
    const int line = fontMetrics().height();
    // Centred in the height the row gives, as the words beside it are.
    painter.translate(0, std::max(0, (height() - places.constLast().bottom() - 1) / 2));
    // Set once for all the words: drawInBox restores the pen it changes.
    painter.setPen(palette().color(QPalette::WindowText));
    for (qsizetype i = 0; i < places.size(); ++i) {
        const Entry& entry = entries_[i];
        timelinesymbol::drawInBox(painter, entry.symbol, entry.colour,
                                  QRect(places[i].topLeft(), QSize(line, line)));
        painter.drawText(places[i].adjusted(line + SymbolGap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.text);
    }
}

} // namespace krellix
