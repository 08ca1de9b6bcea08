#pragma once

#include <QByteArray>

#include <stop_token>

namespace krellix::demo {

enum class CutError
{
    None,
    NotARecording, // not a file, unreadable, or no game state first
    Damaged,       // a record or message before the range's end that cannot be parsed, or one
                   // of the cut that would be longer than the game reads or number its
                   // commands past what the game counts
    EmptyRange,    // no snapshot in the range
    Cancelled,
};

// How the cut writes the original's messages once each depends only on what the cut holds as
// the original does: its snapshots on snapshots the cut shows unchanged, its server commands
// numbered on as the cut numbers its own.
enum class CutMessages
{
    Rewritten, // read whole and written again: every message of the range is checked
    // Copied as they are, read no further than their commands and their snapshot's time:
    // several times faster over a long stretch, for a cut the game plays at once, which then
    // reads them as it would read the original's.
    Copied,
};

struct DemoCut
{
    CutError error = CutError::NotARecording;
    QByteArray recording;       // the whole new file, end marker included
    qint32 firstServerTime = 0; // of its first and last snapshot
    qint32 lastServerTime = 0;
};

// A new recording that the game plays from its first message: the snapshots of `path` whose
// server time lies in [fromServerTime, toServerTime]. `path` is the file's bytes as the system
// knows them.
//
// Its first record is a game state as the game's `record` command writes one in the middle of
// a game: every config string as it stands at the first snapshot, every baseline, the client and
// its checksum feed. The first snapshot is whole; each later one changes the one before it in
// the cut. The snapshots are the original's but for the events it showed just before the range
// and still held at its start, which are left out (LingeringEvents): the cut shows the events of
// its range, no more. Message numbers and server times are the original's, so time codes keep their
// meaning; server commands are numbered on from the game state's.
DemoCut cutDemo(const QByteArray& path, qint32 fromServerTime, qint32 toServerTime,
                std::stop_token stop = {}, CutMessages messages = CutMessages::Rewritten);

} // namespace krellix::demo
