/*
 * Replaces the base style's focus marks with rings painted over whatever is beneath. Focus
 * rectangles are intercepted as a primitive, push buttons as a whole control, and both end in the
 * same ring helper; all other drawing goes to the base style.
 */
#include "toolkit/focusmarkstyle.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace krellix {

namespace {

// Fills only the band between rect and its inset copy. A rect too small to leave an interior gets
// no ring: at width 2, 4 by 4 pixels draws nothing, 5 by 5 does.
void drawRing(QPainter* painter, const QRect& rect, const QColor& colour, int width)
{
    const QRect inner = rect.adjusted(width, width, -width, -width);
    if (inner.isEmpty())
        return;
    painter->save();
    // Intersecting keeps any clip the caller has already set.
    painter->setClipRegion(QRegion(rect).subtracted(inner), Qt::IntersectClip);
    painter->fillRect(rect, colour);
    painter->restore();
}

} // namespace

void FocusMarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const
{
    if (element == PE_FrameFocusRect) {
        // Returning without calling the base style means no mark at all until the keyboard is
        // used.
        if (!(option->state & State_KeyboardFocusChange))
            return;
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        const QColor highlight = option->palette.color(QPalette::Highlight);
        const bool onHighlight = focus && focus->backgroundColor == highlight;
        // A row of an item view has its selection besides; a control has only this ring.
        drawRing(painter, option->rect,
                 onHighlight ? option->palette.color(QPalette::HighlightedText) : highlight,
                 option->state & State_Item ? 1 : 2);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusMarkStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const State focused = State_HasFocus | State_KeyboardFocusChange;
    if (element != CE_PushButton || !button || (option->state & focused) != focused)
        return QProxyStyle::drawControl(element, option, painter, widget);
    // The option is const, so a copy loses the focus flag; otherwise the base style would add its
    // own mark beside the ring.
    QStyleOptionButton unmarked = *button;
    unmarked.state &= ~State_HasFocus;
    QProxyStyle::drawControl(element, &unmarked, painter, widget);
    // Thin, just inside the frame: a button at the window's start size is only 17 pixels high.
    drawRing(painter, option->rect.adjusted(1, 1, -1, -1),
             option->palette.color(QPalette::Highlight), 1);
}

} // namespace krellix
