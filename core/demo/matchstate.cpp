/*
 * Keeps the current value of the config strings that describe players, clock, objectives and the
 * round's result. The constructor loads the game state, then applyCommand must be given the server
 * commands in recording order, because each one overwrites what was there. Both ways lead to the
 * same setters, which parse a string once and store the outcome for the query methods. The answers
 * therefore hold for the last command applied, whatever server time is asked about.
 */
#include "core/demo/matchstate.h"

#include "core/demo/gametext.h"
#include "core/demo/infostring.h"

#include <algorithm>
#include <limits>

namespace krellix::demo {

namespace {

// This game's state once a round is over (GS_INTERMISSION).
constexpr int IntermissionState = 3;
// What the other games put in a score they leave out (SCORE_NOT_PRESENT).
constexpr int NoScore = -9999;

} // namespace

MatchState::MatchState(const GameState& state) : protocol_(state.protocol)
{
    setServerInfo(state.serverInfo);
    for (int client = 0; client < MaxClients; ++client)
        setPlayer(client, state.players[client]);
    setConfigString(protocol_->levelStartString, state.levelStartTime);
    objectiveNames_ = state.objectiveNames;
    gameStrings_ = state.gameStrings;
    for (auto string = state.roundStrings.cbegin(); string != state.roundStrings.cend(); ++string)
        setConfigString(string.key(), string.value());
}

QByteArray MatchState::objectiveName(int index) const
{
    return index >= 0 && index < MaxObjectiveNames ? objectiveNames_[index] : QByteArray();
}

QByteArray MatchState::gameString(int index) const
{
    return index >= 0 && index < MaxGameStrings ? gameStrings_[index] : QByteArray();
}

void MatchState::applyCommand(const QList<QByteArray>& words)
{
    // A change needs three words: the command, the index and the text.
    if (words.size() < 3)
        return;
    bool ok = false;
    const int index = words[1].toInt(&ok);
    if (!ok || index < 0 || index >= MaxConfigStrings)
        return;
    const QByteArray& command = words[0];
    if (command == "cs") {
        setConfigString(index, words[2]);
    } else if (command == "bcs0") {
        // The first part starts afresh and drops a big string that was not finished.
        bigIndex_ = index;
        bigString_ = words[2];
    } else if ((command == "bcs1" || command == "bcs2") && index == bigIndex_ &&
               bigString_.size() < BigStringChars) {
        bigString_ += words[2];
        // The string takes effect only with its last part, so no half-built text is parsed. An
        // index of -1 then matches no command, and stray later parts are ignored.
        if (command == "bcs2") {
            setConfigString(index, bigString_);
            bigIndex_ = -1;
            bigString_.clear();
        }
    }
}

qint32 MatchState::matchClock(qint32 serverTime) const
{
    if (timeLimit_ <= 0 || !levelStart_)
        return -1;
    // With a limit of 600000 and a level start of 5000, server time 65000 leaves 540000. Times
    // before the start give the full limit, and times past the end give 0. The 64-bit difference
    // cannot overflow.
    return qint32(qBound<qint64>(0, timeLimit_ - (qint64(serverTime) - *levelStart_), timeLimit_));
}

QList<PlayerTally> MatchState::playersSeen() const
{
    QList<PlayerTally> players;
    // Entries are written by setPlayer and not cleared when a client leaves, so players who left
    // are still listed.
    for (const PlayerTally& player : seen_) {
        if (player.clientNumber >= 0)
            players.append(player);
    }
    return players;
}

RoundResult MatchState::roundResult() const
{
    RoundResult result;
    result.scores = scores_;
    if (!roundOver_)
        return result;
    // Where the protocol has a winner string it alone decides, even when it names nobody.
    // Otherwise the scores do: 7 to 5 gives team 1, while a tie or a missing score leaves the
    // winner unset.
    if (protocol_->winnerString >= 0)
        result.winner = winner_;
    else if (scores_[0] && scores_[1] && *scores_[0] != *scores_[1])
        result.winner = *scores_[0] > *scores_[1] ? 1 : 2;
    return result;
}

void MatchState::setConfigString(int index, const QByteArray& text)
{
    // Only meaningful when the protocol has score strings: with a first index of -1, config string
    // 0 would look like score 1. The branch below checks for that, as do those for objectives and
    // game strings.
    const int score = index - protocol_->firstScoreString;
    if (index == ServerInfoString) {
        setServerInfo(text);
    } else if (index == protocol_->levelStartString) {
        bool ok = false;
        const qint32 start = text.toInt(&ok);
        // Text that is no number clears the start, and matchClock then answers -1.
        levelStart_ = ok ? std::optional(start) : std::nullopt;
    } else if (index >= protocol_->firstPlayerString &&
               index < protocol_->firstPlayerString + MaxClients) {
        setPlayer(index - protocol_->firstPlayerString, text);
    } else if (const int objective = index - protocol_->firstObjectiveString;
               protocol_->firstObjectiveString >= 0 && objective >= 0 &&
               objective < MaxObjectiveNames) {
        objectiveNames_[objective] = text;
    } else if (const int string = index - protocol_->firstGameString;
               protocol_->firstGameString >= 0 && string >= 0 && string < MaxGameStrings) {
        gameStrings_[string] = text;
    } else if (index == protocol_->winnerString) {
        setWinner(text);
    } else if (index == protocol_->gameStateString) {
        // Assigned rather than only set, so a later state can mark the round as running again.
        roundOver_ = infoValue(text, "gamestate").toInt() == IntermissionState;
    } else if (index == protocol_->intermissionString) {
        roundOver_ = text.toInt() != 0;
    } else if (protocol_->firstScoreString >= 0 && (score == 0 || score == 1)) {
        // A score the game leaves out (only one player in the game) is far below zero.
        bool ok = false;
        const int value = text.toInt(&ok);
        scores_[score] = ok && value > NoScore ? std::optional(value) : std::nullopt;
    }
}

// Maps' scripts name the winner 0 for the Axis, 1 for the Allies, -1 for none yet; mods keep it
// under "winner" or "w".
void MatchState::setWinner(const QByteArray& info)
{
    QByteArray value = infoValue(info, "winner");
    if (value.isEmpty())
        value = infoValue(info, "w");
    bool ok = false;
    const int winner = value.toInt(&ok);
    // Moves the script's 0 and 1 to teams 1 and 2, leaving 0 for no winner. A value of -1, or one
    // that cannot be read, gives 0.
    winner_ = ok && (winner == 0 || winner == 1) ? winner + 1 : 0;
}

void MatchState::setServerInfo(const QByteArray& info)
{
    // Minutes, which this game's servers may give with a fraction. A limit past the longest
    // clock the events hold (24 days) is none any game sets: it counts as that clock.
    constexpr double Longest = std::numeric_limits<qint32>::max();
    // A limit of "1.5" becomes 90000 ms. A missing or unreadable one gives 0, which matchClock
    // takes as no limit.
    const double ms = infoValue(info, "timelimit").toDouble() * 60000;
    timeLimit_ = ms > 0 ? qint64(std::min(ms, Longest)) : 0;
}

void MatchState::setPlayer(int client, const QByteArray& info)
{
    names_[client] = infoValue(info, "n");
    teams_[client] = infoValue(info, "t").toInt();
    // An empty string frees the slot: the current name and team are already reset above, but the
    // entry in seen_ keeps the last known ones. A new client in the same slot overwrites that
    // entry.
    if (info.isEmpty())
        return;
    PlayerTally& player = seen_[client];
    player.clientNumber = client;
    player.name = gameText(names_[client]);
    player.team = teams_[client];
}

} // namespace krellix::demo
