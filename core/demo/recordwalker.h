#pragma once

#include "core/demo/configstrings.h"
#include "core/demo/demoprotocol.h"
#include "core/demo/demorecordfile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>
#include <stop_token>

namespace krellix::demo {

class DemoMessage;

constexpr int LargestAreaMask = 32; // bytes

// What a consumer of the walk tells it after each part.
enum class Step
{
    On,
    Finished, // the consumer has what it wanted: the walk ends
    Broken,   // the consumer cannot go on with what it was given: the walk ends as damaged
};

// Why a walk over a recording's records ended.
enum class WalkEnd
{
    EndMarker,
    CutOff,   // the file ends without the end marker, between records or inside one (the game
              // stopped while it recorded): every whole record was read
    Damaged,  // a record or a message that cannot be parsed, or a game state of another protocol
    Stopped,  // the stop token was requested
    Finished, // the consumer had what it wanted
};

// A game state once all its parts are read; valid during MessageParts::gameState.
struct GameStateParts
{
    const Protocol& protocol;
    qint32 commandSequence; // the last server command sent before it
    qint32 clientNumber;    // the client that recorded
    qint32 checksumFeed;
    const ConfigStrings& configStrings;
};

// The first fields of a snapshot: its player state and its entities follow in the message.
struct SnapshotStart
{
    qint32 messageNumber = 0; // of the record that holds it, which deltas name
    qint32 serverTime = 0;
    int deltaBack = 0; // how many messages back the frame lies that it changes; 0: none
    int flags = 0;
    QByteArrayView areaMask; // valid during MessageParts::snapshot
};

// What a walk hands on, part by part, in the order the engine's client takes a server message
// (after the [long] last command the server knew the client had): server commands, each once,
// a snapshot, or a game state, which starts everything over and ends its message.
//
// Every part is handed on as it is read, so that a consumer keeps only what it needs: the event
// reader, the cutter and the details each take the same walk, and a new reader (the places of
// the players for an overview of the map, the relay's snapshots of an ETTV recording) plugs in
// the same way.
class MessageParts
{
public:
    virtual ~MessageParts() = default;

    // Each record's message, before its parts; `acknowledged` is the last command the server
    // knew the client had.
    virtual void messageStarts(const DemoRecord& record, qint32 acknowledged);

    // A game state of `protocol` (which its server info, sent before any baseline, names)
    // begins: the first message's, or a later one when the server went on to another map.
    virtual Step gameStateStarts(const Protocol& protocol);
    // A baseline of the game state: the change of entity `number` from an entity of zeros
    // follows in `message`, which it reads; it is read past unless this is overridden.
    virtual void baseline(DemoMessage& message, const Protocol& protocol, int number);
    // The game state, once its config strings and baselines are read.
    virtual Step gameState(const GameStateParts& state);

    // A server command the recording's client did not have yet: each once, in the server's
    // order. `text` is valid during the call.
    virtual void command(qint32 sequence, QByteArrayView text);

    // A snapshot whose first fields are read: reads its player state and entities from
    // `message`, or ends the walk, as a consumer that takes no snapshot does.
    virtual Step snapshot(DemoMessage& message, const SnapshotStart& start);
    // An ETTV relay's player states of every client it saw, after the snapshot: reads them from
    // `message` ([byte] client number [player state delta], up to 255), past unless this is
    // overridden.
    virtual void relayPlayerStates(DemoMessage& message, const Protocol& protocol);

    // The message's end: its end part, or the end of its game state.
    virtual Step messageEnds();
};

// Walks a recording's records in the file's order and hands each message's parts on: the one
// place that reads a server message. It opens the file, reads the game state of the first
// record, then each record after it, until the end marker, the end of the file, damage, the
// stop token (looked at every RecordsPerStopCheck records) or the consumer's own end.
class RecordWalker
{
public:
    // Opens `path`, the file's bytes as the system knows them.
    explicit RecordWalker(const QByteArray& path);

    // Reads the first record's game state into `parts`. False when the file is no recording: not
    // a file, unreadable, no game state first, a protocol whose recordings are not read, or a
    // message longer than that protocol sends.
    bool start(MessageParts& parts);

    // Walks the records after those read, each message's parts to `parts`.
    WalkEnd walk(MessageParts& parts, std::stop_token stop);

    // Walks the records after those read as `visit` (a Step(const DemoRecord&)) takes them,
    // without reading their messages (which visit may read): what finds the first or last
    // snapshot without decoding the rest.
    template <typename Visit> WalkEnd walkRecords(const std::stop_token& stop, Visit visit);

    // What `record`'s message holds up to the first fields of its snapshot, read no further.
    struct MessageStart
    {
        std::optional<qint32> snapshotTime; // of its snapshot, after nothing but server commands
        bool gameState = false;             // a game state before any snapshot
        bool broken = false;                // a part that cannot be parsed, or no message
    };
    // Its first fields are nearly always among the bytes read already, even when the message
    // goes on past them: the rest of the message is read only when they are not.
    MessageStart messageStart(const DemoRecord& record);
    // The server time of the snapshot in `record`'s message, as messageStart reads it; nothing
    // when the message holds none, or anything but server commands before it.
    std::optional<qint32> snapshotTime(const DemoRecord& record)
    {
        return messageStart(record).snapshotTime;
    }

    // Where the walk stands: the end of the last whole record read.
    qint64 readTo() const { return readTo_; }
    // The protocol of the first game state; valid once start() succeeded.
    const Protocol& protocol() const { return *protocol_; }
    DemoRecordFile& file() { return file_; }

private:
    static constexpr int RecordsPerStopCheck = 64;

    Step readMessage(DemoMessage& message, const DemoRecord& record, MessageParts& parts);
    Step readGameState(DemoMessage& message, const DemoRecord& record, MessageParts& parts);

    DemoRecordFile file_;
    const Protocol* protocol_ = nullptr;
    qint64 readTo_ = 0;
    qint32 lastCommand_ = 0;
    std::array<char, StringChars> command_;
    std::array<char, LargestAreaMask> areaMask_;
};

template <typename Visit>
WalkEnd RecordWalker::walkRecords(const std::stop_token& stop, Visit visit)
{
    for (int records = 0;; ++records) {
        if (records % RecordsPerStopCheck == 0 && stop.stop_requested())
            return WalkEnd::Stopped;
        DemoRecord record;
        switch (file_.readHeader(readTo_, record)) {
        case DemoRecordFile::Header::End:
            return WalkEnd::EndMarker;
        case DemoRecordFile::Header::CutOff:
            return WalkEnd::CutOff;
        case DemoRecordFile::Header::Broken:
            return WalkEnd::Damaged;
        case DemoRecordFile::Header::Record:
            break;
        }
        if (record.length > protocol_->largestMessage)
            return WalkEnd::Damaged;
        const Step step = visit(record);
        if (step == Step::Broken)
            return WalkEnd::Damaged;
        readTo_ = record.end();
        if (step == Step::Finished)
            return WalkEnd::Finished;
    }
}

} // namespace krellix::demo
