#include "core/demo/wholegamestate.h"

#include "core/demo/demomessage.h"
#include "core/demo/demomessagewriter.h"
#include "core/demo/servermessage.h"

namespace krellix::demo {

std::optional<WholeGameState> readWholeGameState(DemoMessage& message, WholeBaselines& baselines)
{
    // The reader of the details knows which protocols are read and checks the client number;
    // what it keeps is read again here in full.
    DemoMessage first = message;
    const std::optional<GameState> known = readGameState(first);
    if (!known)
        return std::nullopt;

    WholeGameState state;
    state.protocol = known->protocol;
    message.longValue(); // the last command the server knew the client had
    for (int op = message.byte(); op != OpGameState; op = message.byte()) {
        if (op == OpServerCommand) {
            message.longValue();
            message.skipString();
        } else if (op != OpNop || message.broken()) {
            return std::nullopt;
        }
    }
    state.commandSequence = message.longValue();
    baselines.clear();
    for (int op = message.byte(); op != OpEnd; op = message.byte()) {
        if (op == OpConfigString) {
            const int index = message.shortValue();
            if (index < 0 || index >= MaxConfigStrings)
                return std::nullopt;
            state.configStrings[index] = message.string(BigStringChars);
        } else if (op == OpBaseline) {
            const int number = int(message.bits(EntityNumberBits));
            WholeEntity baseline;
            if (readEntity(message, *state.protocol, number, WholeEntity{}, baseline))
                baselines.set(baseline);
        } else {
            return std::nullopt;
        }
        if (message.broken())
            return std::nullopt;
    }
    state.clientNumber = message.longValue();
    state.checksumFeed = message.longValue();
    if (message.broken())
        return std::nullopt;
    return state;
}

void writeGameState(DemoMessageWriter& message, qint32 acknowledged, const WholeGameState& state,
                    const WholeBaselines& baselines)
{
    message.longValue(acknowledged);
    message.byte(OpGameState);
    message.longValue(state.commandSequence);
    for (const auto& [index, text] : state.configStrings) {
        if (text.isEmpty())
            continue;
        message.byte(OpConfigString);
        message.shortValue(index);
        message.string(text);
    }
    const WholeEntity zero;
    for (const WholeEntity& baseline : baselines.present()) {
        message.byte(OpBaseline);
        writeEntity(message, *state.protocol, zero, baseline, true);
    }
    message.byte(OpEnd);
    message.longValue(state.clientNumber);
    message.longValue(state.checksumFeed);
    message.byte(OpEnd);
}

} // namespace krellix::demo
