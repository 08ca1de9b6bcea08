/*
 * Small rules about teams and player names, each worked out from its argument alone, with no state
 * kept between calls.
 */
#include "core/demo/teams.h"

#include "core/demo/colourcodes.h"
#include "core/demo/demodetails.h"
#include "core/demo/demoprotocol.h"

namespace krellix::demo {

TeamNames teamNamesOf(int protocol)
{
    // A protocol that findProtocol does not know falls to Axis and Allies.
    const Protocol* known = findProtocol(protocol);
    return known && known->playerArrays == PlayerArrays::Arena ? TeamNames::RedAndBlue
                                                               : TeamNames::AxisAndAllies;
}

bool isPlayingTeam(int team)
{
    return team == AxisTeam || team == AlliesTeam;
}

bool isNameless(const QString& name)
{
    // Colour codes go first, so blanks between them are trimmed too.
    return colourless(name).trimmed().isEmpty();
}

QString clientName(int clientNumber)
{
    return QStringLiteral("client %1").arg(clientNumber);
}

} // namespace krellix::demo
