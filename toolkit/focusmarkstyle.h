#pragma once

#include <QProxyStyle>

namespace krellix {

// The desktop's style with one focus mark that shows on any background: a solid ring in the
// highlight colour (in the highlighted text's on a selected row) where the style would draw a
// faint tint, which is lost on the window's black, and inside a push button instead of the
// style's own mark. As with the style it stands on, the mark shows once the keyboard has moved
// the focus. (A line edit entered by Tab shows its text selected, then its cursor.)
class FocusMarkStyle : public QProxyStyle
{
    Q_OBJECT

public:
    FocusMarkStyle() = default;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace krellix
