#include "core/demo/servermessage.h"

#include "core/demo/demomessage.h"
#include "core/demo/infostring.h"

#include <QMap>

namespace krellix::demo {

namespace {

// Passes over the server commands that may come before `op`; false when anything else comes
// first.
bool skipCommandsUntil(DemoMessage& message, int op)
{
    for (;;) {
        const int next = message.byte();
        if (message.broken())
            return false;
        if (next == op)
            return true;
        if (next == OpServerCommand) {
            message.longValue(); // the command's sequence number
            message.skipString();
        } else if (next != OpNop) {
            return false;
        }
    }
}

// The protocol the server info names; later engines of the family call the key com_protocol.
const Protocol* protocolOf(const QByteArray& serverInfo)
{
    QByteArray number = infoValue(serverInfo, "protocol");
    if (number.isEmpty())
        number = infoValue(serverInfo, "com_protocol");
    bool ok = false;
    const Protocol* protocol = findProtocol(number.toInt(&ok));
    return ok ? protocol : nullptr;
}

} // namespace

std::optional<GameState> readGameState(DemoMessage& message, EntityBaselines* baselines)
{
    message.longValue(); // the last command the server knew the client had
    if (!skipCommandsUntil(message, OpGameState))
        return std::nullopt;
    GameState state;
    state.commandSequence = message.longValue();

    // Only the strings read later are kept; the others are passed over.
    QMap<int, QByteArray> kept;
    std::optional<EventEntityDecoder> entities;
    for (int op = message.byte(); op != OpEnd; op = message.byte()) {
        if (op == OpConfigString) {
            const int index = message.shortValue();
            if (index < 0 || index >= MaxConfigStrings)
                return std::nullopt;
            if (index == ServerInfoString || index == SystemInfoString || isPlayerString(index) ||
                isLevelStartString(index) || isAnnouncementString(index))
                kept.insert(index, message.string(BigStringChars));
            else
                message.skipString();
        } else if (op == OpBaseline) {
            // The width of each entity field depends on the protocol, which the server info
            // (sent before any baseline) names.
            if (!state.protocol)
                state.protocol = protocolOf(kept.value(ServerInfoString));
            if (!state.protocol)
                return std::nullopt;
            if (!entities)
                entities.emplace(*state.protocol);
            const int number = int(message.bits(EntityNumberBits));
            EventEntity baseline;
            if (entities->read(message, number, EventEntity{}, baseline) && baselines)
                (*baselines)[number] = baseline;
        } else {
            return std::nullopt;
        }
        if (message.broken())
            return std::nullopt;
    }
    state.clientNumber = message.longValue();
    state.serverInfo = kept.value(ServerInfoString);
    state.systemInfo = kept.value(SystemInfoString);
    if (!state.protocol)
        state.protocol = protocolOf(state.serverInfo);
    if (message.broken() || !state.protocol || state.clientNumber < 0 ||
        state.clientNumber >= MaxClients)
        return std::nullopt;
    for (int client = 0; client < MaxClients; ++client)
        state.players[client] = kept.value(state.protocol->firstPlayerString + client);
    state.levelStartTime = kept.value(state.protocol->levelStartString);
    if (state.protocol->firstObjectiveString >= 0) {
        for (int i = 0; i < MaxObjectiveNames; ++i)
            state.objectiveNames[i] = kept.value(state.protocol->firstObjectiveString + i);
        for (int i = 0; i < MaxGameStrings; ++i)
            state.gameStrings[i] = kept.value(state.protocol->firstGameString + i);
    }
    return state;
}

std::optional<qint32> readSnapshotTime(DemoMessage& message)
{
    message.longValue(); // the last command the server knew the client had
    if (!skipCommandsUntil(message, OpSnapshot))
        return std::nullopt;
    const qint32 serverTime = message.longValue();
    if (message.broken())
        return std::nullopt;
    return serverTime;
}

} // namespace krellix::demo
