/*
 * Puts an objective announcement into a short list of words, either the map's own text alone or
 * the action, player, team and target in that order.
 */
#include "app/events/objectivewords.h"

#include "core/demo/colourcodes.h"
#include "core/demo/demodetails.h"

namespace krellix {

QString ObjectiveWords::action(demo::ObjectiveAction action) const
{
    // Action value 1 takes actions[0]; value 0 gives -1 and, like a value beyond the list, an
    // empty string.
    const qsizetype at = qsizetype(action) - 1;
    return at >= 0 && at < actions.size() ? actions[at] : QString();
}

QString ObjectiveWords::team(int team) const
{
    switch (team) {
    case demo::AxisTeam:
        return axis;
    case demo::AlliesTeam:
        return allies;
    default:
        return {};
    }
}

QStringList announcementParts(const Announced& announced, const ObjectiveWords& words)
{
    if (announced.toldByItsText())
        return {demo::colourless(announced.text)};
    QStringList parts{words.action(announced.action), demo::colourless(announced.playerName),
                      words.team(announced.team), demo::colourless(announced.target)};
    // Unknown words come back empty and go here, so callers can join the parts without gaps.
    parts.removeAll(QString());
    return parts;
}

} // namespace krellix
