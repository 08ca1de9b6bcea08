#pragma once

#include <QString>

namespace krellix {

// The games Krellix started that may still be playing, in a small record that outlives the
// Krellix that started them: what Krellix leaves for a game (the seek config, a temporary
// demo) must stay until none of them plays, however often Krellix closes and starts again
// meanwhile. A game is known by its process id and the moment the process started since the
// system booted, so that a process given the same id later is not taken for it, and a record
// of an earlier boot names no game that plays.
class StartedGames
{
public:
    explicit StartedGames(QString recordFile) : recordFile_(std::move(recordFile)) {}

    // Adds the game that has just started as the process `pid`; false when it could not be
    // recorded.
    bool add(qint64 pid) const;
    // Whether a game recorded still plays. The games that ended are forgotten.
    bool anyPlaying() const;

private:
    QString recordFile_;
};

} // namespace krellix
