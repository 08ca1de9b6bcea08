/*
 * Names and colours the teams and players for the event lists, and draws the mark of the recording
 * player. Team numbers are shared by the games, so TeamWords::team() needs the protocol to choose
 * between the two pairs of names, while teamColour() needs only the number and the background.
 * recorderMark() wraps an engine that paints the icon anew for the size asked.
 */
#include "app/events/teams.h"

#include "core/demo/colourcodes.h"
#include "core/demo/demodetails.h"
#include "core/demo/teams.h"
#include "lang/languagekeys.h"

#include <QIconEngine>
#include <QPainter>

#include <algorithm>

namespace krellix {

TeamWords TeamWords::of(const HeldTexts& texts)
{
    // Filled by position, so this order must match the fields' declaration; all are strings, and
    // the compiler would accept a swap.
    return {texts.itmAxis,     texts.itmAllies,     texts.itmRedTeam,
            texts.itmBlueTeam, texts.itmSpectators, texts.itmNamelessPlayer};
}

QString TeamWords::team(int protocol, int team) const
{
    const bool axisAndAllies = demo::teamNamesOf(protocol) == demo::TeamNames::AxisAndAllies;
    switch (team) {
    case demo::AxisTeam:
        return axisAndAllies ? axis : red;
    case demo::AlliesTeam:
        return axisAndAllies ? allies : blue;
    case demo::SpectatorTeam:
        return spectators;
    default:
        return {};
    }
}

QString TeamWords::player(const QString& name, int clientNumber) const
{
    return demo::isNameless(name) ? nameless.arg(clientNumber) : demo::colourless(name);
}

QColor teamColour(int team, const QColor& background)
{
    // White has lightness 1 and gets the deep colours, black has 0 and gets the light ones.
    const bool dark = background.lightnessF() < 0.5f;
    switch (team) {
    case demo::AxisTeam:
        return dark ? QColor(0xff, 0x6e, 0x6e) : QColor(0xc0, 0x1f, 0x1f);
    case demo::AlliesTeam:
        return dark ? QColor(0x6e, 0xb0, 0xff) : QColor(0x15, 0x5f, 0xc0);
    default:
        return {};
    }
}

namespace {

// Drawn at whatever size and scale it is shown, so that it stays sharp.
class RecorderMarkEngine : public QIconEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
               QIcon::State /*state*/) override
    {
        // The shorter side keeps the mark round in an oblong rectangle.
        const qreal side = std::min(rect.width(), rect.height());
        const QRectF ring(rect.center().x() - side / 2 + 0.5, rect.center().y() - side / 2 + 0.5,
                          side - 1, side - 1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(0x60, 0x60, 0x60), std::max<qreal>(1, side / 10)));
        painter->setBrush(Qt::white);
        // Half the pen falls outside the ellipse, so it is drawn further in: at side 16 the inset
        // is 1.6 and half the pen 0.8.
        painter->drawEllipse(ring.adjusted(side / 10, side / 10, -side / 10, -side / 10));
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xd0, 0x20, 0x20));
        // A radius, so at side 16 the dot is about 7 across.
        const qreal dot = side * 0.22;
        painter->drawEllipse(ring.center(), dot, dot);
        painter->restore();
    }

    // The engine holds no state, so a new one is a full copy.
    QIconEngine* clone() const override { return new RecorderMarkEngine; }
};

} // namespace

QIcon recorderMark()
{
    // QIcon takes ownership of the engine.
    return QIcon(new RecorderMarkEngine);
}

} // namespace krellix
