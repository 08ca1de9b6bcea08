#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace krellix {

// How a mark of the timeline, or an entry of its legend, is drawn.
enum class TimelineSymbol
{
    None,
    Tick,     // a short tick: a kill
    TallTick, // up to the strip's top: a moment that matters more
    Flag,     // a tall tick with a head: what the game announced
    OwnKill,  // above the strip, pointing up: the chosen player killed
    OwnDeath, // above the strip, pointing down: the chosen player died
    Band,     // a stretch worth watching
};

namespace timelinesymbol {

constexpr int MarkWidth = 2; // pixels: the pen of a tick

// A tick from `top` to `bottom` in the painter's pen.
void drawTick(QPainter& painter, int x, int top, int bottom);
// The head of an announcement's flag, in the painter's brush: a diamond `size` pixels across,
// its top at `top`.
void drawFlagHead(QPainter& painter, int x, int top, int size);
// A triangle `size` pixels high in the painter's brush, on its base at `baseY`, pointing up or
// down from it.
void drawTriangle(QPainter& painter, int x, int baseY, int size, bool up);
// The symbol in `box`, drawn as the marks it stands for are: for a legend.
void drawInBox(QPainter& painter, TimelineSymbol symbol, const QColor& colour, const QRect& box);

} // namespace timelinesymbol
} // namespace krellix
