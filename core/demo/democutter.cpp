#include "core/demo/democutter.h"

#include "core/demo/demomessage.h"
#include "core/demo/demomessagewriter.h"
#include "core/demo/demorecordfile.h"
#include "core/demo/demorecordwriter.h"
#include "core/demo/lingeringevents.h"
#include "core/demo/servercommand.h"
#include "core/demo/wholegamestate.h"

#include <QList>

#include <algorithm>
#include <limits>
#include <memory>

namespace krellix::demo {

namespace {

constexpr int RecordsPerStopCheck = 64;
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

// Reads a recording message by message and writes the cut of it: before the range, it keeps
// the config strings and the snapshots up to date; from the first snapshot in the range, it
// writes a game state and then every message again, until the first snapshot past the range.
// Told to copy messages, it copies them as they are from the first that can only name
// snapshots the cut shows as the original does.
class DemoCutter
{
public:
    enum class Step
    {
        More,
        Done,
        Broken,
    };

    DemoCutter(WholeGameState state, std::unique_ptr<WholeSnapshots> snapshots, qint32 from,
               qint32 to, CutMessages messages)
        : state_(std::move(state)), protocol_(*state_.protocol), snapshots_(std::move(snapshots)),
          from_(from), to_(to), messages_(messages), lastCommand_(state_.commandSequence),
          lastApplied_(state_.commandSequence), lingering_(state_)
    {
    }

    Step read(const uchar* bytes, const DemoRecord& record);
    DemoCut finish(CutError error);

private:
    Step restart(const uchar* bytes, int length);
    bool copiesFrom(qint32 sequence) const;
    Step copy(const uchar* bytes, const DemoRecord& record);
    void take(const QByteArray& text, QList<CutCommand>& commands);
    void apply(const QList<CutCommand>& commands);
    bool start(qint32 acknowledged, qint32 sequence);
    bool write(qint32 acknowledged, qint32 sequence, const QList<CutCommand>& commands,
               const WholeFrame* frame);
    void writeCommand(DemoMessageWriter& message, const QByteArray& text);
    void grow(qsizetype messageSize);

    WholeGameState state_;
    const Protocol& protocol_;
    std::unique_ptr<WholeSnapshots> snapshots_;
    const qint32 from_;
    const qint32 to_;
    const CutMessages messages_;
    qint32 lastCommand_; // the original's number of the last server command taken
    qint32 lastApplied_; // and of the last one the config strings hold
    int bigIndex_ = -1;  // the config string whose pieces are being joined
    QByteArray bigValue_;
    QList<CutCommand> pending_; // taken since the last snapshot before the range
    LingeringEvents lingering_;

    bool inside_ = false;
    QByteArray recording_;
    qint32 cutCommand_ = 0;   // the cut's number of its last server command
    qint32 lastWritten_ = -1; // the message of the cut's last snapshot
    // While events linger, the cut's snapshots are not the original's: the one being written
    // and the last one written, when it was such (else no snapshot).
    WholeFrame shown_;
    WholeFrame lastShown_;
    qint32 firstServerTime_ = 0;
    qint32 lastServerTime_ = 0;
    // The first message that may be copied as it is, as far as the snapshots written tell: a
    // delta names one of the BackupFrames - 1 messages before it, which must all be the cut's
    // and shown unchanged.
    qint32 copyableFrom_ = std::numeric_limits<qint32>::max();
    bool copying_ = false;
};

DemoCutter::Step DemoCutter::read(const uchar* bytes, const DemoRecord& record)
{
    copying_ = copying_ || copiesFrom(record.sequence);
    if (copying_)
        return copy(bytes, record);
    DemoMessage message(bytes, record.length);
    const qint32 acknowledged = message.longValue();
    QList<CutCommand> incoming;
    const WholeFrame* frame = nullptr;
    for (bool end = false; !end;) {
        const int op = message.byte();
        if (message.broken())
            return Step::Broken;
        switch (op) {
        case OpEnd:
            end = true;
            break;
        case OpNop:
            break;
        case OpServerCommand: {
            const qint32 sequence = message.longValue();
            const QByteArray text = message.string(StringChars);
            if (message.broken())
                return Step::Broken;
            // A command is sent again until the client has it; each counts once.
            if (sequence > lastCommand_) {
                lastCommand_ = sequence;
                take(text, incoming);
            }
            break;
        }
        case OpSnapshot:
            frame = snapshots_->read(message, record.sequence);
            if (message.broken())
                return Step::Broken;
            break;
        case OpGameState:
            // Another map: the cut ends with the one its range started on.
            return inside_ ? Step::Done : restart(bytes, record.length);
        default:
            return Step::Broken;
        }
    }

    if (!inside_) {
        // Commands reach the game with the next snapshot it shows: those before the range
        // change the config strings the cut starts with, the others go into the cut.
        pending_.append(incoming);
        if (!frame)
            return Step::More;
        if (frame->serverTime > to_)
            return Step::Done;
        if (frame->serverTime < from_) {
            lingering_.seen(*frame);
            apply(pending_);
            pending_.clear();
            lastApplied_ = lastCommand_;
            return Step::More;
        }
        if (!start(acknowledged, record.sequence))
            return Step::Broken;
        incoming.swap(pending_);
        pending_.clear();
    } else if (frame && frame->serverTime > to_) {
        return Step::Done;
    }
    return write(acknowledged, record.sequence, incoming, frame) ? Step::More : Step::Broken;
}

// A new game state before the range: everything starts over from it.
DemoCutter::Step DemoCutter::restart(const uchar* bytes, int length)
{
    DemoMessage message(bytes, length);
    std::optional<WholeGameState> state = readWholeGameState(message, snapshots_->baselines());
    if (!state || state->protocol != &protocol_)
        return Step::Broken;
    state_ = std::move(*state);
    snapshots_->forgetFrames();
    lastCommand_ = lastApplied_ = state_.commandSequence;
    bigIndex_ = -1;
    bigValue_.clear();
    pending_.clear();
    lingering_ = LingeringEvents(state_);
    return Step::More;
}

// The cut's server commands must be numbered as the original's are, every one of them written,
// none waiting for its last piece: the messages copied number theirs so.
bool DemoCutter::copiesFrom(qint32 sequence) const
{
    return messages_ == CutMessages::Copied && inside_ && sequence >= copyableFrom_ &&
           cutCommand_ == lastCommand_ && bigIndex_ < 0;
}

// Reads only what tells whether the message is still the range's, and copies it.
DemoCutter::Step DemoCutter::copy(const uchar* bytes, const DemoRecord& record)
{
    DemoMessage message(bytes, record.length);
    message.longValue();
    for (bool end = false; !end;) {
        const int op = message.byte();
        if (message.broken())
            return Step::Broken;
        switch (op) {
        case OpEnd:
            end = true;
            break;
        case OpNop:
            break;
        case OpServerCommand:
            message.longValue();
            message.skipString();
            break;
        case OpSnapshot: {
            // The snapshot's time comes first; the rest of the message is the snapshot.
            const qint32 serverTime = message.longValue();
            if (message.broken())
                return Step::Broken;
            if (serverTime > to_)
                return Step::Done;
            lastServerTime_ = serverTime;
            end = true;
            break;
        }
        case OpGameState:
            return Step::Done;
        default:
            return Step::Broken;
        }
    }
    grow(record.length);
    appendRecord(recording_, record.sequence,
                 QByteArrayView(reinterpret_cast<const char*>(bytes), record.length));
    return Step::More;
}

void DemoCutter::take(const QByteArray& text, QList<CutCommand>& commands)
{
    const QList<QByteArray> words = commandWords(text);
    bool numbered = false;
    const int index = words.size() >= 3 ? words[1].toInt(&numbered) : -1;
    if (!numbered || index < 0 || index >= MaxConfigStrings) {
        commands.append({text, -1, {}});
        return;
    }
    const QByteArray& command = words[0];
    if (command == "cs") {
        // The engine takes every word after the index, joined by blanks.
        commands.append({text, index, words.mid(2).join(' ')});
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
        commands.append({text, -1, {}});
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
bool DemoCutter::start(qint32 acknowledged, qint32 sequence)
{
    inside_ = true;
    state_.commandSequence = cutCommand_ = lastApplied_;
    DemoMessageWriter message;
    writeGameState(message, acknowledged, state_, snapshots_->baselines());
    const QByteArray bytes = message.finish();
    if (bytes.size() > protocol_.largestMessage)
        return false;
    grow(bytes.size());
    appendRecord(recording_, sequence - 1, bytes);
    return true;
}

bool DemoCutter::write(qint32 acknowledged, qint32 sequence, const QList<CutCommand>& commands,
                       const WholeFrame* frame)
{
    DemoMessageWriter message;
    message.longValue(acknowledged);
    for (const CutCommand& command : commands) {
        if (!command.text.isEmpty()) {
            writeCommand(message, command.text);
            continue;
        }
        const QByteArray index = QByteArray::number(command.configIndex);
        const QByteArray& value = command.configValue;
        if (value.size() < ConfigChunk) {
            writeCommand(message, "cs " + index + " \"" + value + "\"\n");
            continue;
        }
        for (qsizetype sent = 0; sent < value.size(); sent += ConfigChunk - 1) {
            const qsizetype remaining = value.size() - sent;
            const char* piece = sent == 0 ? "bcs0 " : remaining < ConfigChunk ? "bcs2 " : "bcs1 ";
            writeCommand(message,
                         piece + index + " \"" + value.mid(sent, ConfigChunk - 1) + "\"\n");
        }
    }
    if (frame) {
        const bool leftOut = lingering_.leaveOut(*frame, shown_);
        // Against the cut's last snapshot while the game still holds it, else whole.
        const int deltaBack = sequence - lastWritten_;
        const bool lastWasShown = lastShown_.messageNumber >= 0;
        const WholeFrame* base = nullptr;
        if (lastWritten_ >= 0 && deltaBack > 0 && deltaBack < BackupFrames)
            base = lastWasShown ? &lastShown_ : snapshots_->frame(lastWritten_);
        writeSnapshot(message, protocol_, leftOut ? shown_ : *frame, base, deltaBack,
                      snapshots_->baselines());
        if (leftOut) {
            std::swap(shown_, lastShown_);
        } else if (lastWasShown) {
            // No event lingers any more: what the copies hold goes back.
            shown_ = {};
            lastShown_ = {};
        }
        if (lastWritten_ < 0) {
            firstServerTime_ = frame->serverTime;
            copyableFrom_ = sequence + BackupFrames - 1;
        }
        if (leftOut)
            copyableFrom_ = std::max(copyableFrom_, sequence + BackupFrames);
        lastWritten_ = sequence;
        lastServerTime_ = frame->serverTime;
    }
    message.byte(OpEnd);
    const QByteArray bytes = message.finish();
    if (bytes.size() > protocol_.largestMessage)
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

void DemoCutter::writeCommand(DemoMessageWriter& message, const QByteArray& text)
{
    message.byte(OpServerCommand);
    message.longValue(++cutCommand_);
    message.string(text);
}

DemoCut DemoCutter::finish(CutError error)
{
    DemoCut cut;
    cut.error = error;
    if (error == CutError::None && lastWritten_ < 0)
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
    DemoCut cut;
    DemoRecordFile file(path);
    DemoRecord record;
    if (!file.isOpen() || file.readHeader(0, record) != DemoRecordFile::Header::Record)
        return cut;
    const uchar* bytes = file.message(record);
    if (!bytes)
        return cut;
    DemoMessage first(bytes, record.length);
    WholeBaselines baselines;
    std::optional<WholeGameState> state = readWholeGameState(first, baselines);
    if (!state || record.length > state->protocol->largestMessage)
        return cut;
    auto snapshots = std::make_unique<WholeSnapshots>(*state->protocol);
    snapshots->baselines() = std::move(baselines);
    if (fromServerTime > toServerTime) {
        cut.error = CutError::EmptyRange;
        return cut;
    }

    const int largestMessage = state->protocol->largestMessage;
    DemoCutter cutter(std::move(*state), std::move(snapshots), fromServerTime, toServerTime,
                      messages);
    for (int records = 1;; ++records) {
        if (records % RecordsPerStopCheck == 0 && stop.stop_requested())
            return cutter.finish(CutError::Cancelled);
        const DemoRecordFile::Header header = file.readHeader(record.end(), record);
        // A file cut off while the game recorded ends the cut with its last whole record.
        if (header == DemoRecordFile::Header::End || header == DemoRecordFile::Header::CutOff)
            break;
        bytes = header == DemoRecordFile::Header::Record && record.length <= largestMessage
                    ? file.message(record)
                    : nullptr;
        const DemoCutter::Step step = bytes ? cutter.read(bytes, record) : DemoCutter::Step::Broken;
        if (step == DemoCutter::Step::Broken)
            return cutter.finish(CutError::Damaged);
        if (step == DemoCutter::Step::Done)
            break;
    }
    return cutter.finish(CutError::None);
}

} // namespace krellix::demo
