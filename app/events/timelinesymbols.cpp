/*
 * Draws the timeline's symbols, either as single shapes or, through drawInBox, fitted into a box
 * in a given colour. The shape functions set neither pen nor brush, so their caller must;
 * drawInBox does so between save and restore, which leaves the painter as it was.
 */
#include "app/events/timelinesymbols.h"

#include <QPainter>

namespace krellix::timelinesymbol {

void drawTick(QPainter& painter, int x, int top, int bottom)
{
    painter.drawLine(x, top, x, bottom);
}

void drawFlagHead(QPainter& painter, int x, int top, int size)
{
    const int half = size / 2;
    const QPoint diamond[] = {
        {x, top}, {x + half, top + half}, {x, top + size}, {x - half, top + half}};
    painter.drawPolygon(diamond, 4);
}

void drawTriangle(QPainter& painter, int x, int baseY, int size, bool up)
{
    // Both end rows count towards the height: pointing up from base 20, a size of 9 puts the tip
    // at 12.
    const int tip = up ? baseY - size + 1 : baseY + size - 1;
    const QPoint triangle[] = {{x - size / 2 - 1, baseY}, {x + size / 2 + 1, baseY}, {x, tip}};
    painter.drawPolygon(triangle, 3);
}

void drawInBox(QPainter& painter, TimelineSymbol symbol, const QColor& colour, const QRect& box)
{
    const int x = box.center().x();
    const int size = box.height() * 3 / 5;
    painter.save();
    // Flat caps stop the line at its end points; square ones, QPen's default, would run past them.
    painter.setPen(QPen(colour, MarkWidth, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(colour);
    switch (symbol) {
    case TimelineSymbol::None:
        break;
    case TimelineSymbol::Tick:
        drawTick(painter, x, box.top() + box.height() / 3, box.bottom() - 1);
        break;
    case TimelineSymbol::TallTick:
        drawTick(painter, x, box.top() + 1, box.bottom() - 1);
        break;
    case TimelineSymbol::Flag:
        drawTick(painter, x, box.top() + 1, box.bottom() - 1);
        painter.setPen(Qt::NoPen);
        drawFlagHead(painter, x, box.top() + 1, size * 2 / 3);
        break;
    case TimelineSymbol::OwnKill:
        painter.setPen(Qt::NoPen);
        // In a box 15 high from 0, `size` is 9 and the centre 7, so the base lies at 11 and the
        // tip at 3, evenly about the centre.
        drawTriangle(painter, x, box.center().y() + size / 2, size, true);
        break;
    case TimelineSymbol::OwnDeath:
        painter.setPen(Qt::NoPen);
        drawTriangle(painter, x, box.center().y() - size / 2, size, false);
        break;
    case TimelineSymbol::Band:
        painter.fillRect(QRect(box.left(), box.center().y() - 2, box.width(), 4), colour);
        break;
    }
    painter.restore();
}

} // namespace krellix::timelinesymbol
