#include "core/demo/recordwalker.h"

#include "core/demo/deltafields.h"
#include "core/demo/demomessage.h"
#include "core/demo/evententity.h"
#include "core/demo/infostring.h"
#include "core/demo/serverpart.h"

#include <memory>

namespace krellix::demo {

namespace {

// The protocol the server info names; later engines of the family call the key com_protocol.
const Protocol* protocolOf(QByteArrayView serverInfo)
{
    QByteArray number = infoValue(serverInfo, "protocol");
    if (number.isEmpty())
        number = infoValue(serverInfo, "com_protocol");
    bool ok = false;
    const Protocol* protocol = findProtocol(number.toInt(&ok));
    return ok ? protocol : nullptr;
}

// Takes a message's parts up to its first snapshot's first fields, and only those.
class FirstSnapshotTime final : public MessageParts
{
public:
    Step gameStateStarts(const Protocol&) override
    {
        gameState = true;
        return Step::Finished;
    }
    Step snapshot(DemoMessage&, const SnapshotStart& start) override
    {
        time = start.serverTime;
        return Step::Finished;
    }

    std::optional<qint32> time;
    bool gameState = false;
};

// After its op: [long] server time [byte] delta back, 0 for none [byte] flags [byte] area mask
// length [bytes] area mask.
SnapshotStart readSnapshotStart(DemoMessage& message, const DemoRecord& record,
                                std::array<char, LargestAreaMask>& areaMask)
{
    SnapshotStart start;
    start.messageNumber = record.sequence;
    start.serverTime = message.longValue();
    start.deltaBack = message.byte();
    start.flags = message.byte();
    const int areaBytes = message.byte();
    if (areaBytes > int(areaMask.size()))
        message.markBroken();
    for (int i = 0; i < areaBytes && !message.broken(); ++i)
        areaMask[i] = char(message.byte());
    start.areaMask = QByteArrayView(areaMask.data(), message.broken() ? 0 : areaBytes);
    return start;
}

} // namespace

void MessageParts::messageStarts(const DemoRecord&, qint32) {}

Step MessageParts::gameStateStarts(const Protocol&)
{
    return Step::On;
}

void MessageParts::baseline(DemoMessage& message, const Protocol& protocol, int)
{
    skipEntity(message, protocol);
}

Step MessageParts::gameState(const GameStateParts&)
{
    return Step::On;
}

void MessageParts::command(qint32, QByteArrayView) {}

Step MessageParts::snapshot(DemoMessage&, const SnapshotStart&)
{
    return Step::Finished;
}

void MessageParts::relayPlayerStates(DemoMessage& message, const Protocol& protocol)
{
    constexpr int EndOfClients = 255;
    for (int client = message.byte(); client != EndOfClients && !message.broken();
         client = message.byte()) {
        if (client >= MaxClients)
            return message.markBroken();
        skipPlayerState(message, protocol);
    }
}

Step MessageParts::messageEnds()
{
    return Step::On;
}

RecordWalker::RecordWalker(const QByteArray& path) : file_(path) {}

bool RecordWalker::start(MessageParts& parts)
{
    DemoRecord record;
    if (!file_.isOpen() || file_.readHeader(0, record) != DemoRecordFile::Header::Record)
        return false;
    const uchar* bytes = file_.message(record);
    if (!bytes)
        return false;
    DemoMessage message(bytes, record.length);
    parts.messageStarts(record, message.longValue());
    // Only server commands may come before the first game state; the client had them already.
    for (int op = message.byte(); op != OpGameState; op = message.byte()) {
        if (op == OpServerCommand) {
            message.longValue();
            message.skipString();
        } else if (op != OpNop || message.broken()) {
            return false;
        }
    }
    const Step step = readGameState(message, record, parts);
    if (step == Step::Broken || !protocol_)
        return false;
    readTo_ = record.end();
    if (step == Step::On)
        parts.messageEnds();
    return true;
}

WalkEnd RecordWalker::walk(MessageParts& parts, std::stop_token stop)
{
    return walkRecords(stop, [this, &parts](const DemoRecord& record) {
        const uchar* bytes = file_.message(record);
        if (!bytes)
            return Step::Broken;
        DemoMessage message(bytes, record.length);
        return readMessage(message, record, parts);
    });
}

RecordWalker::MessageStart RecordWalker::messageStart(const DemoRecord& record)
{
    int held = 0;
    const uchar* start = file_.messageStart(record, held);
    if (!start)
        return {std::nullopt, false, true};
    FirstSnapshotTime parts;
    DemoMessage part(start, held);
    Step step = readMessage(part, record, parts);
    if (step == Step::Broken && !parts.time && !parts.gameState && held < record.length) {
        const uchar* bytes = file_.message(record);
        if (!bytes)
            return {std::nullopt, false, true};
        DemoMessage whole(bytes, record.length);
        step = readMessage(whole, record, parts);
    }
    return {parts.time, parts.gameState, step == Step::Broken};
}

Step RecordWalker::readMessage(DemoMessage& message, const DemoRecord& record, MessageParts& parts)
{
    parts.messageStarts(record, message.longValue());
    for (;;) {
        const int op = message.byte();
        if (message.broken())
            return Step::Broken;
        switch (op) {
        case OpEnd:
            return parts.messageEnds();
        case OpNop:
            break;
        case OpServerCommand: {
            const qint32 sequence = message.longValue();
            const QByteArrayView text = message.string(command_);
            if (message.broken())
                return Step::Broken;
            // A command is sent again until the client has it; each counts once.
            if (sequence > lastCommand_) {
                lastCommand_ = sequence;
                parts.command(sequence, text);
            }
            break;
        }
        case OpSnapshot: {
            const SnapshotStart start = readSnapshotStart(message, record, areaMask_);
            if (message.broken())
                return Step::Broken;
            const Step step = parts.snapshot(message, start);
            if (message.broken())
                return Step::Broken;
            if (step != Step::On)
                return step;
            break;
        }
        case OpRelayPlayerStates:
            if (!protocol_->relay)
                return Step::Broken;
            parts.relayPlayerStates(message, *protocol_);
            if (message.broken())
                return Step::Broken;
            break;
        case OpGameState: {
            // The game writes nothing after a game state but the message's end.
            const Step step = readGameState(message, record, parts);
            return step == Step::On ? parts.messageEnds() : step;
        }
        default:
            return Step::Broken;
        }
    }
}

// After its op: [long] command sequence, then config string and baseline parts up to the end
// part, then [long] client number [long] checksum feed.
Step RecordWalker::readGameState(DemoMessage& message, const DemoRecord& record,
                                 MessageParts& parts)
{
    const qint32 commandSequence = message.longValue();
    // Held only while the game state is read: its consumers keep what they need of them. The
    // texts take about as many bytes as the message.
    ConfigStrings configStrings(record.length);
    const auto text = std::make_unique_for_overwrite<char[]>(BigStringChars);
    const Protocol* protocol = nullptr;
    // The width of each entity field depends on the protocol, which the server info (sent
    // before any baseline) names. A recording keeps to one. An ETTV relay's has the server part
    // of an entity after its first one, which a demo never has (the next op follows).
    const auto begin = [&](bool atEntity) {
        protocol = protocolOf(configStrings[ServerInfoString]);
        if (protocol && atEntity) {
            DemoMessage ahead = message;
            ahead.bits(EntityNumberBits);
            skipEntity(ahead, *protocol);
            const Protocol* relay = findRelayProtocol(*protocol);
            if (relay && !ahead.broken() && serverPartOpens(ahead))
                protocol = relay;
        }
        if (!protocol || (protocol_ && protocol != protocol_) ||
            record.length > protocol->largestMessage)
            return Step::Broken;
        return parts.gameStateStarts(*protocol);
    };
    for (int op = message.byte(); op != OpEnd; op = message.byte()) {
        if (op == OpConfigString) {
            const int index = message.shortValue();
            if (index < 0 || index >= MaxConfigStrings)
                return Step::Broken;
            configStrings.set(index, message.string({text.get(), BigStringChars}));
        } else if (op == OpBaseline || op == OpRelayCurrentState) {
            if (!protocol) {
                if (const Step step = begin(true); step != Step::On)
                    return step;
            }
            const int number = int(message.bits(EntityNumberBits));
            if (op == OpBaseline)
                parts.baseline(message, *protocol, number);
            else if (protocol->relay)
                skipEntity(message, *protocol); // the first snapshot has it whole again
            else
                return Step::Broken;
            if (protocol->relay)
                skipServerPart(message);
        } else {
            return Step::Broken;
        }
        if (message.broken())
            return Step::Broken;
    }
    const qint32 clientNumber = message.longValue();
    const qint32 checksumFeed = message.longValue();
    if (message.broken() || clientNumber < 0 || clientNumber >= MaxClients)
        return Step::Broken;
    if (!protocol) {
        if (const Step step = begin(false); step != Step::On)
            return step;
    }
    protocol_ = protocol;
    lastCommand_ = commandSequence;
    return parts.gameState({*protocol, commandSequence, clientNumber, checksumFeed, configStrings});
}

} // namespace krellix::demo
