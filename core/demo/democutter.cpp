#include "core/demo/democutter.h"

#include "core/demo/demomessagewriter.h"
#include "core/demo/demorecordwriter.h"
#include "core/demo/lingeringevents.h"
#include "core/demo/recordwalker.h"
#include "core/demo/servercommand.h"
#include "core/demo/wholegamestate.h"

#include <QList>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace krellix::demo {

namespace {

// The longest config string the server sends in one "cs" command; a longer one goes in pieces
// of one less than this (MAX_STRING_CHARS - 24 in the engine).
constexpr int ConfigChunk = StringChars - 24;

// A server command as the cut passes it on. A config string sent in pieces is taken whole,
// once its last piece came, and written again in pieces as the server splits it.
struct CutCommand
{
    QByteArray text;      // as the server sent it; empty for a config string taken whole
    int configIndex = -1; // the config string it sets, if any
    QByteArray configValue;
};

// Takes a recording's messages part by part and writes the cut of it: before the range, it
// keeps the config strings and the snapshots up to date; from the first snapshot in the range,
// it writes a game state and then every message again, until the first snapshot past the range.
// Told to copy messages, it hands the walk back (Step::Finished, copying() true) at the first
// message that can only name snapshots the cut shows as the original does, and copies the
// records from there as the walker's records come (copy).
class DemoCutter final : public MessageParts
{
public:
    DemoCutter(qint32 from, qint32 to, CutMessages messages)
        : from_(from), to_(to), messages_(messages)
    {
    }

    void messageStarts(const DemoRecord& record, qint32 acknowledged) override;
    Step gameStateStarts(const Protocol& protocol) override;
    void baseline(DemoMessage& message, const Protocol&, int number) override
    {
        snapshots_->readBaseline(message, number);
    }
    Step gameState(const GameStateParts& parts) override;
    void command(qint32 sequence, QByteArrayView text) override;
    Step snapshot(DemoMessage& message, const SnapshotStart& start) override;
    Step messageEnds() override;

    // The records from here on are copied as they are.
    bool copying() const { return copying_; }
    // Reads no more of the record than tells whether it is still the range's, and copies it.
    Step copy(RecordWalker& walker, const DemoRecord& record);

    DemoCut finish(CutError error);

private:
    bool copiesFrom(qint64 sequence) const;
    void take(QByteArrayView text, QList<CutCommand>& commands);
    void apply(const QList<CutCommand>& commands);
    bool start();
    bool write(const QList<CutCommand>& commands, const WholeFrame* frame);
    bool writeCommand(DemoMessageWriter& message, const QByteArray& text);
    void grow(qsizetype messageSize);

    const qint32 from_;
    const qint32 to_;
    const CutMessages messages_;
    WholeGameState state_;
    std::unique_ptr<WholeSnapshots> snapshots_;
    std::optional<LingeringEvents> lingering_;
    qint32 lastTaken_ = 0;   // the original's number of the last server command taken
    qint32 lastApplied_ = 0; // and of the last one the config strings hold
    int bigIndex_ = -1;      // the config string whose pieces are being joined
    QByteArray bigValue_;
    QList<CutCommand> pending_; // taken since the last snapshot before the range

    // The message being read.
    qint32 acknowledged_ = 0;
    qint32 sequence_ = 0;
    QList<CutCommand> incoming_;
    const WholeFrame* frame_ = nullptr;

    bool inside_ = false;
    QByteArray recording_;
    qint32 cutCommand_ = 0;             // the cut's number of its last server command
    std::optional<qint32> lastWritten_; // the message of the cut's last snapshot
    // While events linger, the cut's snapshots are not the original's: the one being written
    // and the last one written, when it was such.
    WholeFrame shown_;
    WholeFrame lastShown_;
    bool lastWasShown_ = false;
    qint32 firstServerTime_ = 0;
    qint32 lastServerTime_ = 0;
    // The first message that may be copied as it is, as far as the snapshots written tell: a
    // delta names one of the BackupFrames - 1 messages before it, which must all be the cut's
    // and shown unchanged.
    qint64 copyableFrom_ = std::numeric_limits<qint64>::max();
    bool copying_ = false;
};

void DemoCutter::messageStarts(const DemoRecord& record, qint32 acknowledged)
{
    acknowledged_ = acknowledged;
    sequence_ = record.sequence;
    incoming_.clear();
    frame_ = nullptr;
}

// Another map: the cut ends with the one its range started on; before the range, everything
// starts over from it.
Step DemoCutter::gameStateStarts(const Protocol& protocol)
{
    if (inside_)
        return Step::Finished;
    if (snapshots_)
        snapshots_->startOver();
    else
        snapshots_ = std::make_unique<WholeSnapshots>(protocol);
    return Step::On;
}

Step DemoCutter::gameState(const GameStateParts& parts)
{
    state_ = wholeGameStateOf(parts);
    lastTaken_ = lastApplied_ = state_.commandSequence;
    bigIndex_ = -1;
    bigValue_.clear();
    pending_.clear();
    incoming_.clear();
    lingering_.emplace(state_);
    return Step::On;
}

void DemoCutter::command(qint32 sequence, QByteArrayView text)
{
    lastTaken_ = sequence;
    take(text, incoming_);
}

Step DemoCutter::snapshot(DemoMessage& message, const SnapshotStart& start)
{
    frame_ = snapshots_->read(message, start);
    return Step::On;
}

Step DemoCutter::messageEnds()
{
    if (!inside_) {
        // Commands reach the game with the next snapshot it shows: those before the range
        // change the config strings the cut starts with, the others go into the cut.
        pending_.append(incoming_);
        if (!frame_)
            return Step::On;
        if (frame_->serverTime > to_)
            return Step::Finished;
        if (frame_->serverTime < from_) {
            lingering_->seen(*frame_);
            apply(pending_);
            pending_.clear();
            lastApplied_ = lastTaken_;
            return Step::On;
        }
        if (!start())
            return Step::Broken;
        incoming_.swap(pending_);
        pending_.clear();
    } else if (frame_ && frame_->serverTime > to_) {
        return Step::Finished;
    }
    if (!write(incoming_, frame_))
        return Step::Broken;
    // The next message is numbered past this one.
    copying_ = copiesFrom(qint64(sequence_) + 1);
    return copying_ ? Step::Finished : Step::On;
}

// The cut's server commands must be numbered as the original's are, every one of them written,
// none waiting for its last piece: the messages copied number theirs so.
bool DemoCutter::copiesFrom(qint64 sequence) const
{
    return messages_ == CutMessages::Copied && sequence >= copyableFrom_ &&
           cutCommand_ == lastTaken_ && bigIndex_ < 0;
}

Step DemoCutter::copy(RecordWalker& walker, const DemoRecord& record)
{
    const RecordWalker::MessageStart start = walker.messageStart(record);
    if (start.broken)
        return Step::Broken;
    // Another map, or the first snapshot past the range: the cut ends before it.
    if (start.gameState || (start.snapshotTime && *start.snapshotTime > to_))
        return Step::Finished;
    if (start.snapshotTime)
        lastServerTime_ = *start.snapshotTime;
    const uchar* bytes = walker.file().message(record);
    if (!bytes)
        return Step::Broken;
    grow(record.length);
    appendRecord(recording_, record.sequence,
                 QByteArrayView(reinterpret_cast<const char*>(bytes), record.length));
    return Step::On;
}

void DemoCutter::take(QByteArrayView text, QList<CutCommand>& commands)
{
    const QList<QByteArray> words = commandWords(text);
    bool numbered = false;
    const int index = words.size() >= 3 ? words[1].toInt(&numbered) : -1;
    if (!numbered || index < 0 || index >= MaxConfigStrings) {
        commands.append({text.toByteArray(), -1, {}});
        return;
    }
    const QByteArray& command = words[0];
    if (command == "cs") {
        // The engine takes every word after the index, joined by blanks.
        commands.append({text.toByteArray(), index, words.mid(2).join(' ')});
    } else if (command == "bcs0") {
        bigIndex_ = index;
        bigValue_ = words[2];
    } else if ((command == "bcs1" || command == "bcs2") && index == bigIndex_ &&
               bigValue_.size() < BigStringChars) {
        bigValue_ += words[2];
        if (command == "bcs2") {
            commands.append({QByteArray(), index, bigValue_});
            bigIndex_ = -1;
            bigValue_.clear();
        }
    } else if (!command.startsWith("bcs")) {
        commands.append({text.toByteArray(), -1, {}});
    }
}

void DemoCutter::apply(const QList<CutCommand>& commands)
{
    for (const CutCommand& command : commands) {
        if (command.configIndex >= 0)
            state_.configStrings[command.configIndex] = command.configValue;
    }
}

// The game state as the game's `record` command writes it, one message before the first
// message of the cut; the cut's commands are numbered on from the last one it applied. False
// when the config strings have grown past what one message holds, which no server could send
// to a client joining then either.
bool DemoCutter::start()
{
    inside_ = true;
    state_.commandSequence = cutCommand_ = lastApplied_;
    DemoMessageWriter message;
    writeGameState(message, acknowledged_, state_, snapshots_->baselines());
    const QByteArray bytes = message.finish();
    if (bytes.size() > state_.protocol->largestMessage)
        return false;
    grow(bytes.size());
    // The number before the first message's, as the engine's int turns it past the lowest.
    appendRecord(recording_, qint32(quint32(sequence_) - 1), bytes);
    return true;
}

bool DemoCutter::write(const QList<CutCommand>& commands, const WholeFrame* frame)
{
    const qint32 sequence = sequence_;
    DemoMessageWriter message;
    message.longValue(acknowledged_);
    for (const CutCommand& command : commands) {
        if (!command.text.isEmpty()) {
            if (!writeCommand(message, command.text))
                return false;
            continue;
        }
        const QByteArray index = QByteArray::number(command.configIndex);
        const QByteArray& value = command.configValue;
        if (value.size() < ConfigChunk) {
            if (!writeCommand(message, "cs " + index + " \"" + value + "\"\n"))
                return false;
            continue;
        }
        for (qsizetype sent = 0; sent < value.size(); sent += ConfigChunk - 1) {
            const qsizetype remaining = value.size() - sent;
            const char* piece = sent == 0 ? "bcs0 " : remaining < ConfigChunk ? "bcs2 " : "bcs1 ";
            if (!writeCommand(message,
                              piece + index + " \"" + value.mid(sent, ConfigChunk - 1) + "\"\n"))
                return false;
        }
    }
    if (frame) {
        const bool leftOut = lingering_->leaveOut(*frame, shown_);
        // Against the cut's last snapshot while the game still holds it, else whole. The game
        // takes a delta from a message numbered 0 or below for a whole snapshot.
        const WholeFrame* base = nullptr;
        const qint64 deltaBack = lastWritten_ ? qint64(sequence) - *lastWritten_ : 0;
        if (lastWritten_ && *lastWritten_ > 0 && deltaBack > 0 && deltaBack < BackupFrames)
            base = lastWasShown_ ? &lastShown_ : snapshots_->frame(*lastWritten_);
        writeSnapshot(message, *state_.protocol, leftOut ? shown_ : *frame, base, int(deltaBack),
                      snapshots_->baselines());
        if (leftOut) {
            std::swap(shown_, lastShown_);
        } else if (lastWasShown_) {
            // No event lingers any more: what the copies hold goes back.
            shown_ = {};
            lastShown_ = {};
        }
        lastWasShown_ = leftOut;
        if (!lastWritten_) {
            firstServerTime_ = frame->serverTime;
            copyableFrom_ = qint64(sequence) + BackupFrames - 1;
        }
        if (leftOut)
            copyableFrom_ = std::max(copyableFrom_, qint64(sequence) + BackupFrames);
        lastWritten_ = sequence;
        lastServerTime_ = frame->serverTime;
    }
    message.byte(OpEnd);
    const QByteArray bytes = message.finish();
    if (bytes.size() > state_.protocol->largestMessage)
        return false; // more than the game reads in one message
    grow(bytes.size());
    appendRecord(recording_, sequence, bytes);
    return true;
}

// By an eighth at a time rather than doubling: the cut is most of what the cutter holds, and
// the system moves a large block without copying it.
void DemoCutter::grow(qsizetype messageSize)
{
    const qsizetype needed = recording_.size() + DemoRecord::HeaderSize + messageSize + 8;
    if (needed > recording_.capacity())
        recording_.reserve(qMax(needed, recording_.size() + recording_.size() / 8));
}

// False when the cut's commands would be numbered past what the game counts: the original's
// ran up to it, and the cut splits a config string into more pieces than it did.
bool DemoCutter::writeCommand(DemoMessageWriter& message, const QByteArray& text)
{
    if (cutCommand_ == std::numeric_limits<qint32>::max())
        return false;
    message.byte(OpServerCommand);
    message.longValue(++cutCommand_);
    message.string(text);
    return true;
}

DemoCut DemoCutter::finish(CutError error)
{
    DemoCut cut;
    cut.error = error;
    if (error == CutError::None && !lastWritten_)
        cut.error = CutError::EmptyRange;
    if (cut.error != CutError::None)
        return cut;
    appendEndMarker(recording_);
    cut.recording.swap(recording_);
    cut.firstServerTime = firstServerTime_;
    cut.lastServerTime = lastServerTime_;
    return cut;
}

} // namespace

DemoCut cutDemo(const QByteArray& path, qint32 fromServerTime, qint32 toServerTime,
                std::stop_token stop, CutMessages messages)
{
    RecordWalker walker(path);
    DemoCutter cutter(fromServerTime, toServerTime, messages);
    if (!walker.start(cutter))
        return {};
    if (fromServerTime > toServerTime)
        return cutter.finish(CutError::EmptyRange);
    WalkEnd end = walker.walk(cutter, stop);
    if (end == WalkEnd::Finished && cutter.copying()) {
        end = walker.walkRecords(
            stop, [&](const DemoRecord& record) { return cutter.copy(walker, record); });
    }
    switch (end) {
    case WalkEnd::Stopped:
        return cutter.finish(CutError::Cancelled);
    case WalkEnd::Damaged:
        return cutter.finish(CutError::Damaged);
    case WalkEnd::EndMarker:
    case WalkEnd::CutOff: // a file cut off while the game recorded ends with its last whole record
    case WalkEnd::Finished:
        break;
    }
    return cutter.finish(CutError::None);
}

} // namespace krellix::demo
