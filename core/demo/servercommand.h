#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <optional>

namespace krellix::demo {

// A server command's words as the engine splits them: blanks separate, double quotes group
// (and are dropped), and a // outside quotes ends the command.
QList<QByteArray> commandWords(QByteArrayView command);

// A line of chat as the server sends it to each player.
struct ChatLine
{
    bool team = false;
    int sender = -1;       // client number; -1 when the line does not say
    QByteArray senderName; // colour codes kept
    QByteArray text;       // colour codes kept
};

// The chat line that `words` (of a chat or tchat command) hold, or nothing for another
// command. `names` are the players' names, by client number, to find the sender by when the
// line names them only.
std::optional<ChatLine> chatLine(const QList<QByteArray>& words,
                                 const std::array<QByteArray, 64>& names);

} // namespace krellix::demo
