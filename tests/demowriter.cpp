#include "tests/demowriter.h"

#include "core/demoprotocol.h"
#include "core/huffman.h"

#include <QtEndian>

namespace krellix {

namespace {

using namespace demo;

// Packs values as the game's messages do: loose bits as they are, whole bytes in the fixed
// prefix code, each starting at bit 0 of the next free byte bit.
class MessageWriter
{
public:
    void bits(quint32 value, int count)
    {
        const int loose = count & 7;
        for (int i = 0; i < loose; ++i)
            put(value >> i & 1, 1);
        for (int shift = loose; shift < count; shift += 8) {
            const MessageCode::Code code = MessageCode::instance().code(uchar(value >> shift));
            put(code.bits, code.length);
        }
    }
    void byte(int value) { bits(quint32(value), 8); }
    void shortValue(int value) { bits(quint32(value), 16); }
    void longValue(qint32 value) { bits(quint32(value), 32); }
    void string(const QByteArray& text)
    {
        for (char c : text)
            byte(uchar(c));
        byte(0);
    }

    // The game's length: always one byte past the last bit written.
    QByteArray bytes() const { return bytes_.left(bit_ / 8 + 1); }

private:
    void put(quint32 bits, int count)
    {
        for (int i = 0; i < count; ++i, ++bit_) {
            if (bit_ / 8 >= bytes_.size())
                bytes_.append('\0');
            if (bits >> i & 1)
                bytes_[bit_ / 8] = char(bytes_[bit_ / 8] | 1 << (bit_ % 8));
        }
    }

    QByteArray bytes_ = QByteArray(1, '\0');
    qint64 bit_ = 0;
};

QByteArray record(qint32 sequence, const QByteArray& message)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(sequence, bytes.data());
    qToLittleEndian(qint32(message.size()), bytes.data() + 4);
    return bytes + message;
}

QByteArray info(std::initializer_list<std::pair<const char*, QByteArray>> pairs)
{
    QByteArray text;
    for (const auto& [key, value] : pairs)
        text += '\\' + QByteArray(key) + '\\' + value;
    return text;
}

// A baseline that changes a varied handful of fields: integers, floats that are whole and
// small, floats in full, and fields left at zero.
void writeBaseline(MessageWriter& message, int number, const Protocol* protocol)
{
    message.bits(quint32(number), EntityNumberBits);
    message.bits(0, 1); // not removed
    message.bits(1, 1); // changed from the null entity
    const auto& fields = protocol ? protocol->entityFields : findProtocol(84)->entityFields;
    const int count = 1 + number % int(fields.size());
    message.byte(count);
    for (int field = 0; field < count; ++field) {
        const int kind = (number + field) % 4;
        message.bits(kind != 0, 1);
        if (kind == 0)
            continue;
        message.bits(kind != 1, 1); // kind 1: changed to zero
        if (kind == 1)
            continue;
        if (fields[field] != 0) {
            const quint32 mask = fields[field] == 32 ? ~0u : (1u << fields[field]) - 1;
            message.bits((quint32(number + field) & mask) | 1, fields[field]);
        } else if (kind == 2) {
            message.bits(0, 1);
            message.bits(quint32(number + 4096), FloatAsIntegerBits);
        } else {
            message.bits(1, 1);
            message.bits(0x40490fdb, 32);
        }
    }
}

QByteArray gameState(const SyntheticDemo& demo)
{
    const Protocol* protocol = findProtocol(demo.protocol);
    MessageWriter message;
    message.longValue(0);
    message.byte(OpGameState);
    message.longValue(0);
    const auto configString = [&message](int index, const QByteArray& text) {
        message.byte(OpConfigString);
        message.shortValue(index);
        message.string(text);
    };
    configString(ServerInfoString, info({{"mapname", demo.map},
                                         {"sv_hostname", demo.serverName},
                                         {"gamename", demo.gameName},
                                         {"protocol", QByteArray::number(demo.protocol)},
                                         {"version", "ET 2.60b linux-i386 May  8 2006"},
                                         {"mod_version", demo.version}}));
    configString(SystemInfoString, info({{"sv_serverid", "1234"}, {"fs_game", demo.modFolder}}));
    configString(2, "music/level.wav");
    const int firstPlayer = protocol ? protocol->firstPlayerString : 689;
    for (const SyntheticPlayer& player : demo.players) {
        configString(firstPlayer + player.clientNumber, "n\\" + player.name + "\\t\\" +
                                                            QByteArray::number(player.team) +
                                                            "\\c\\1\\r\\0\\m\\0000000\\s\\0000000");
    }
    for (int number = 0; number < demo.baselines; ++number) {
        message.byte(OpBaseline);
        writeBaseline(message, (64 + number * 7) % MaxEntities, protocol);
    }
    message.byte(OpEnd);
    message.longValue(demo.recordingClient);
    message.longValue(0x5eed); // the checksum feed
    message.byte(OpEnd);
    return message.bytes();
}

QByteArray snapshot(const SyntheticDemo& demo, qint32 serverTime, qint32 sequence)
{
    MessageWriter message;
    message.longValue(sequence);
    for (const QByteArray& command : demo.serverCommands) {
        message.byte(OpServerCommand);
        message.longValue(sequence);
        message.string(command);
    }
    message.byte(OpSnapshot);
    message.longValue(serverTime);
    message.byte(0); // delta from nothing
    message.byte(0); // flags
    message.byte(0); // area mask length
    message.byte(OpEnd);
    return message.bytes();
}

} // namespace

QByteArray writeDemo(const SyntheticDemo& demo)
{
    QByteArray file = record(0, gameState(demo));
    QList<QByteArray> snapshots;
    for (qint32 time : demo.serverTimes)
        snapshots.append(snapshot(demo, time, qint32(snapshots.size()) + 1));

    qint64 natural = file.size() + (demo.endMarker ? 8 : 0);
    for (const QByteArray& message : std::as_const(snapshots))
        natural += 8 + message.size();
    if (demo.fileSize > natural && !snapshots.isEmpty()) {
        // Filler after a message's end is never read; spread it evenly.
        const qint64 extra = demo.fileSize - natural;
        for (qsizetype i = 0; i < snapshots.size(); ++i) {
            const qint64 share = extra / snapshots.size() + (i < extra % snapshots.size() ? 1 : 0);
            snapshots[i].append(QByteArray(share, '\0'));
        }
    }
    for (qsizetype i = 0; i < snapshots.size(); ++i)
        file += record(qint32(i) + 1, snapshots[i]);
    if (demo.endMarker)
        file += QByteArray(8, '\xff');
    return file;
}

QList<qint32> serverTimesFrom(qint32 first, int count, qint32 step)
{
    QList<qint32> times;
    for (int i = 0; i < count; ++i)
        times.append(first + i * step);
    return times;
}

QByteArray writeSnapshotRecord(const SyntheticDemo& demo, qint32 serverTime, qint32 sequence)
{
    return record(sequence, snapshot(demo, serverTime, sequence));
}

// A message the server sends between snapshots: commands and nothing else.
QByteArray writeCommandRecord(const SyntheticDemo& demo, qint32 sequence)
{
    MessageWriter message;
    message.longValue(sequence);
    for (const QByteArray& command : demo.serverCommands) {
        message.byte(OpServerCommand);
        message.longValue(sequence);
        message.string(command);
    }
    message.byte(OpEnd);
    return record(sequence, message.bytes());
}

} // namespace krellix
