#pragma once

#include "core/demo/demoevents.h"
#include "core/demo/gamestate.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

namespace krellix::demo {

// What the config strings tell at a point of a recording: who plays, in which team, and the
// match clock. Server commands change them as the recording goes on.
class MatchState
{
public:
    explicit MatchState(const GameState& state);

    // Takes the change a "cs" command (or a big string sent in "bcs0", "bcs1", "bcs2" parts)
    // makes; other commands are left alone.
    void applyCommand(const QList<QByteArray>& words);

    // The milliseconds left on the match clock at `serverTime`; -1 without a time limit.
    qint32 matchClock(qint32 serverTime) const;

    const std::array<QByteArray, demo::MaxClients>& names() const { return names_; }
    int team(int client) const { return teams_[client]; }
    // The name of objective `index` and the message string `index`, as this game's popup
    // messages name them; empty when the recording gave none.
    QByteArray objectiveName(int index) const;
    QByteArray gameString(int index) const;

    // Every client seen so far, under the last name and team they had; no kills or deaths.
    QList<PlayerTally> playersSeen() const;
    // What the config strings told so far of the round's result.
    RoundResult roundResult() const;

private:
    void setConfigString(int index, const QByteArray& text);
    void setServerInfo(const QByteArray& info);
    void setPlayer(int client, const QByteArray& info);
    void setWinner(const QByteArray& info);

    const demo::Protocol* protocol_;
    std::array<QByteArray, demo::MaxClients> names_;
    std::array<int, demo::MaxClients> teams_{};
    std::array<QByteArray, demo::MaxObjectiveNames> objectiveNames_;
    std::array<QByteArray, demo::MaxGameStrings> gameStrings_;
    std::array<PlayerTally, demo::MaxClients> seen_;
    qint64 timeLimit_ = 0; // ms
    int winner_ = 0;       // the team a map's script names the winner, 0 none
    bool roundOver_ = false;
    std::array<std::optional<int>, 2> scores_;
    std::optional<qint32> levelStart_;
    int bigIndex_ = -1; // the big config string being put together
    QByteArray bigString_;
};

} // namespace krellix::demo
