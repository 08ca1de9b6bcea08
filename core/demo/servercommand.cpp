#include "core/demo/servercommand.h"

namespace krellix::demo {

namespace {

// The marker the other games of the engine family put around the sender's name.
constexpr char NameEnd = '\x19';

// The sender's name out of the part before the text: "Name^7", "(Name^7) (place)" or, in
// this game, "[lof](Name^7) (place)". The engine's colour reset after the name goes.
QByteArray senderOf(QByteArray prefix)
{
    prefix.replace("[lof]", "");
    prefix.replace(NameEnd, "");
    if (prefix.startsWith('(')) {
        const qsizetype close = prefix.lastIndexOf(") (");
        prefix = prefix.mid(1, (close >= 0 ? close : prefix.lastIndexOf(')')) - 1);
    }
    if (prefix.endsWith("^7"))
        prefix.chop(2);
    return prefix.trimmed();
}

} // namespace

QList<QByteArray> commandWords(QByteArrayView command)
{
    QList<QByteArray> words;
    qsizetype at = 0;
    const qsizetype size = command.size();
    for (;;) {
        while (at < size && uchar(command[at]) <= ' ')
            ++at;
        if (at >= size || command.sliced(at).startsWith("//"))
            return words;
        const qsizetype start = at;
        if (command[at] == '"') {
            const qsizetype close = command.indexOf('"', start + 1);
            at = close < 0 ? size : close;
            words.append(command.sliced(start + 1, at - start - 1).toByteArray());
            ++at;
            continue;
        }
        while (at < size && uchar(command[at]) > ' ' && !command.sliced(at).startsWith("//"))
            ++at;
        words.append(command.sliced(start, at - start).toByteArray());
    }
}

std::optional<ChatLine> chatLine(const QList<QByteArray>& words,
                                 const std::array<QByteArray, 64>& names)
{
    if (words.size() < 2 || (words[0] != "chat" && words[0] != "tchat"))
        return std::nullopt;
    ChatLine chat;
    chat.team = words[0] == "tchat";
    const QByteArray& line = words[1];

    bool numbered = false;
    const int client = words.size() > 2 ? words[2].toInt(&numbered) : -1;
    if (numbered && client >= 0 && client < int(names.size()))
        chat.sender = client;

    // The other games end the name with their marker; this game with the colon alone, looked
    // for after the sender's name, which may hold one.
    qsizetype split = line.indexOf(QByteArray(1, NameEnd) + ": ");
    qsizetype textStart = split + 3;
    if (split < 0) {
        const QByteArray& name = chat.sender >= 0 ? names[chat.sender] : QByteArray();
        const qsizetype named = name.isEmpty() ? -1 : line.indexOf(name);
        split = line.indexOf(": ", named < 0 ? 0 : named + name.size());
        textStart = split + 2;
    }
    if (split < 0) {
        chat.text = line;
    } else {
        chat.senderName = senderOf(line.left(split));
        chat.text = line.mid(textStart);
    }

    for (int i = 0; i < int(names.size()) && chat.sender < 0; ++i) {
        if (!names[i].isEmpty() && names[i] == chat.senderName)
            chat.sender = i;
    }
    if (chat.sender >= 0 && !names[chat.sender].isEmpty())
        chat.senderName = names[chat.sender];
    return chat;
}

} // namespace krellix::demo
