#pragma once

#include "core/cut/timerange.h"

#include <QString>

namespace krellix::cut {

// What a cut is for: a demo of its own that the user keeps, every message of it checked and on
// the disk before it takes its name; or a replay's, which the game plays at once and which goes
// after it, its messages copied where they can be (demo::CutMessages::Copied) and not waited
// for on the disk.
enum class CutUse
{
    Kept,
    Replay,
};

// A cut asked for: a stretch of a demo.
struct CutOrder
{
    QString demoPath;
    qint32 demoStart = 0; // the server time of the demo's first snapshot
    TimeRange range;
    CutUse use = CutUse::Kept;

    qint32 fromServerTime() const { return qint32(demoStart + range.fromMs); }
    qint32 toServerTime() const { return qint32(demoStart + range.toMs); }
};

// What became of a cut.
struct CutOutcome
{
    enum class Result
    {
        Written,
        NotARecording, // the demo can no longer be read
        Damaged,       // within the stretch
        Empty,         // nothing to play in the stretch
        NotWritten,    // the disk refused the new file
        Cancelled,     // stopped meanwhile
    };
    Result result = Result::NotARecording;
    QString path;   // the new demo; for NotWritten, the file that could not be written
    QString reason; // why the disk refused, in the system's words
    // Of the cut's first and last snapshot, once it was made (Written, NotWritten).
    qint32 firstServerTime = 0;
    qint32 lastServerTime = 0;
    qint64 bytes = 0; // written
};

} // namespace krellix::cut
