/*
 * Collects a parsed game state into a form that owns its strings, and writes such a state back out
 * as a message.
 */
#include "core/demo/wholegamestate.h"

#include "core/demo/demomessagewriter.h"
#include "core/demo/recordwalker.h"

namespace krellix::demo {

WholeGameState wholeGameStateOf(const GameStateParts& parts)
{
    WholeGameState state;
    // Only the pointer is kept, so the protocol must outlive the state.
    state.protocol = &parts.protocol;
    for (int index = 0; index < MaxConfigStrings; ++index) {
        const QByteArrayView text = parts.configStrings[index];
        // Empty strings are left out, so an index missing from the map means an unset string.
        if (!text.isEmpty())
            state.configStrings.emplace(index, text.toByteArray());
    }
    state.commandSequence = parts.commandSequence;
    state.clientNumber = parts.clientNumber;
    state.checksumFeed = parts.checksumFeed;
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
    // Baselines have nothing earlier to differ from, so each is written as a change from an
    // all-default entity.
    const WholeEntity zero;
    for (const WholeEntity& baseline : baselines.present()) {
        message.byte(OpBaseline);
        writeEntity(message, *state.protocol, zero, baseline, true);
    }
    // This ends the strings and baselines; the two numbers after it carry no op byte, and the
    // second OpEnd closes the message.
    message.byte(OpEnd);
    message.longValue(state.clientNumber);
    message.longValue(state.checksumFeed);
    message.byte(OpEnd);
}

} // namespace krellix::demo
