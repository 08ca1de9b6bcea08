/*
 * Builds recordings in memory as a chain of records, each an eight-byte head and a bit-packed
 * message. MessageWriter packs the bits; the game state goes first as record 0 and the snapshots
 * follow from 1. writeDemo gives each server time a bare snapshot, while writeDemoSnapshots turns
 * entities into lists of field values and writes just what changed against an earlier message or a
 * baseline. Both sides of such a change must come from the same field table, so the protocol is
 * handed down through these helpers. obituary and popupMessage prepare entities for the second
 * way.
 */
#include "tests/demowriter.h"

#include "core/demo/demoprotocol.h"
#include "tests/enginefields.h"
#include "tests/enginehuffman.h"

#include <QFile>
#include <QMap>
#include <QtEndian>

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace krellix {

namespace {

using namespace demo;

// Packs values as the game's messages do: loose bits as they are, whole bytes in the engine's
// Huffman code (grown here, not the program's table), each starting at the next free bit.
class MessageWriter
{
public:
    // The bits that do not fill a byte go first, lowest first, then the rest byte by byte from the
    // low end. With 13 bits, 4101 gives its low five bits (5) loose and then the code for 4101 >>
    // 5 = 128. A count below 8 therefore uses no Huffman code at all.
    void bits(quint32 value, int count)
    {
        const int loose = count & 7;
        for (int i = 0; i < loose; ++i)
            put(value >> i & 1, 1);
        for (int shift = loose; shift < count; shift += 8) {
            const EngineHuffman::Code code = EngineHuffman::instance().code(uchar(value >> shift));
            put(code.bits, code.length);
        }
    }
    void byte(int value) { bits(quint32(value), 8); }
    void shortValue(int value) { bits(quint32(value), 16); }
    void longValue(qint32 value) { bits(quint32(value), 32); }
    // A zero byte ends the text, so a zero inside `text` would end it early for a reader.
    void string(const QByteArray& text)
    {
        for (char c : text)
            byte(uchar(c));
        byte(0);
    }

    // The game's length: always one byte past the last bit written.
    QByteArray bytes() const { return bytes_.left(bit_ / 8 + 1); }

private:
    // Appends the low `count` bits, lowest first, filling each byte from its lowest bit.
    void put(quint32 bits, int count)
    {
        for (int i = 0; i < count; ++i, ++bit_) {
            if (bit_ / 8 >= bytes_.size())
                bytes_.append('\0');
            if (bits >> i & 1)
                bytes_[bit_ / 8] = char(bytes_[bit_ / 8] | 1 << (bit_ % 8));
        }
    }

    // put() only ever sets bits, so every byte has to start at zero, this first one included.
    QByteArray bytes_ = QByteArray(1, '\0');
    qint64 bit_ = 0;
};

// The head is the sequence and the message's length, four bytes each, low byte first. Sequence 1
// with a one-byte message starts 01 00 00 00 01 00 00 00. The length is taken here, so anything
// added to a message must be added before this call.
QByteArray record(qint32 sequence, const QByteArray& message)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(sequence, bytes.data());
    qToLittleEndian(qint32(message.size()), bytes.data() + 4);
    return bytes + message;
}

// Each pair begins with its own backslash, so two results can simply be joined, as gameState does
// to add the time limit.
QByteArray info(std::initializer_list<std::pair<const char*, QByteArray>> pairs)
{
    QByteArray text;
    for (const auto& [key, value] : pairs)
        text += '\\' + QByteArray(key) + '\\' + value;
    return text;
}

// A baseline that changes a varied handful of fields: integers, floats that are whole and
// small, floats in full, and fields left at zero.
void writeBaseline(MessageWriter& message, int number, int protocol)
{
    message.bits(quint32(number), demo::EntityNumberBits);
    message.bits(0, 1); // not removed
    message.bits(1, 1); // changed from the null entity
    const auto fields = engineFields(protocol).entity;
    const int count = 1 + number % int(fields.size());
    message.byte(count);
    for (int field = 0; field < count; ++field) {
        // The kinds take turns along the fields: 0 unchanged, 1 changed to zero, 2 and 3 changed
        // to a value. Entity 64 starts with kind 0 at field 0 and reaches kind 3 at field 3.
        const int kind = (number + field) % 4;
        message.bits(kind != 0, 1);
        if (kind == 0)
            continue;
        message.bits(kind != 1, 1); // kind 1: changed to zero
        if (kind == 1)
            continue;
        // A width of 0 marks a float in the field table. The sign of a width does not alter how
        // many bits are written.
        const int width = std::abs(fields[field].bits);
        if (width != 0) {
            // Shifting a 32-bit value by 32 is undefined, so the full width has its own mask. The
            // | 1 keeps the value from being zero, since the bit before it has just said that it
            // is not.
            const quint32 mask = width == 32 ? ~0u : (1u << width) - 1;
            message.bits((quint32(number + field) & mask) | 1, width);
        } else if (kind == 2) {
            message.bits(0, 1);
            // Small whole floats are sent with 4096 added, so that negative ones fit too: entity
            // 64 sends 4160.
            message.bits(quint32(number + 4096), demo::FloatAsIntegerBits);
        } else {
            message.bits(1, 1);
            message.bits(0x40490fdb, 32);
        }
    }
}

// Declared ahead because gameState calls it, while its body needs helpers that are defined further
// down.
void writeEntityBaselines(MessageWriter& message, int protocol,
                          const QList<SyntheticEntity>& baselines);

QByteArray gameState(const SyntheticDemo& demo, const QList<SyntheticEntity>& baselines = {})
{
    // The parameter `demo` hides the namespace of that name, but a name before :: is looked up
    // only among namespaces and types, so demo::Protocol still works.
    const demo::Protocol* protocol = findProtocol(demo.protocol);
    MessageWriter message;
    message.longValue(0);
    message.byte(OpGameState);
    message.longValue(demo.commandSequence);
    const auto configString = [&message](int index, const QByteArray& text) {
        message.byte(OpConfigString);
        message.shortValue(index);
        message.string(text);
    };
    configString(
        demo::ServerInfoString,
        info({{"mapname", demo.map},
              {"sv_hostname", demo.serverName},
              {"gamename", demo.gameName},
              {"protocol", QByteArray::number(demo.protocol)},
              {"version", "ET 2.60b linux-i386 May  8 2006"},
              {"mod_version", demo.version}}) +
            (demo.timeLimit.isEmpty() ? QByteArray() : info({{"timelimit", demo.timeLimit}})));
    configString(demo::SystemInfoString,
                 info({{"sv_serverid", "1234"}, {"fs_game", demo.modFolder}}));
    configString(2, "music/level.wav");
    // A protocol that findProtocol does not know falls back to 689. Each player's string then
    // stands at this place plus the client number.
    const int firstPlayer = protocol ? protocol->firstPlayerString : 689;
    for (const SyntheticPlayer& player : demo.players) {
        configString(firstPlayer + player.clientNumber, "n\\" + player.name + "\\t\\" +
                                                            QByteArray::number(player.team) +
                                                            "\\c\\1\\r\\0\\m\\0000000\\s\\0000000");
    }
    for (const auto& [index, text] : demo.configStrings)
        configString(index, text);
    // The numbers start at 64 and go up by 7, so the default six are 64, 71, 78, 85, 92 and 99.
    // The remainder keeps larger counts within the entity range.
    for (int number = 0; number < demo.baselines; ++number) {
        message.byte(OpBaseline);
        writeBaseline(message, (64 + number * 7) % demo::MaxEntities, demo.protocol);
    }
    writeEntityBaselines(message, demo.protocol, baselines);
    // Ends the list of config strings and baselines; the client number and the feed follow it, and
    // a second OpEnd closes the message.
    message.byte(OpEnd);
    message.longValue(demo.recordingClient);
    message.longValue(0x5eed); // the checksum feed
    message.byte(OpEnd);
    return message.bytes();
}

// Writes only the head of a snapshot: neither player state nor entities follow the mask length.
// Its commands are numbered with the record's own sequence.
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
    // The list's size is read before the append, so the first snapshot gets sequence 1, right
    // after the game state's 0.
    for (qint32 time : demo.serverTimes)
        snapshots.append(snapshot(demo, time, qint32(snapshots.size()) + 1));

    // The size without filler: the game state record, eight bytes of head for each snapshot, and
    // eight more for the end marker if there is one. A wanted size at or below this changes
    // nothing, and neither does one without snapshots to fill.
    qint64 natural = file.size() + (demo.endMarker ? 8 : 0);
    for (const QByteArray& message : std::as_const(snapshots))
        natural += 8 + message.size();
    if (demo.fileSize > natural && !snapshots.isEmpty()) {
        // Filler after a message's end is never read; spread it evenly.
        const qint64 extra = demo.fileSize - natural;
        for (qsizetype i = 0; i < snapshots.size(); ++i) {
            // The remainder goes to the first snapshots, one byte each, so the shares add up
            // exactly: 10 extra bytes over 3 snapshots become 4, 3 and 3.
            const qint64 share = extra / snapshots.size() + (i < extra % snapshots.size() ? 1 : 0);
            snapshots[i].append(QByteArray(share, '\0'));
        }
    }
    // Records are made only after the filling, so that each head's length covers the filler.
    for (qsizetype i = 0; i < snapshots.size(); ++i)
        file += record(qint32(i) + 1, snapshots[i]);
    // Eight 0xff bytes read as a sequence and a length of -1.
    if (demo.endMarker)
        file += QByteArray(8, '\xff');
    return file;
}

bool writeLongDemo(const QString& path, const SyntheticDemo& demo, qint64 extraRecords)
{
    SyntheticDemo head = demo;
    // The end marker would tell a reader to stop before the records added below.
    head.endMarker = false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writeDemo(head)) < 0)
        return false;
    constexpr qint64 PerChunk = 1 << 20;
    QByteArray chunk;
    // One chunk is built once and written again and again, so a long file needs about 9 MiB of
    // memory. Its sequence numbers therefore start from 0 again with each chunk.
    for (qint64 i = 0; i < PerChunk; ++i)
        chunk += record(qint32(i), QByteArray(1, '\0'));
    for (qint64 written = 0; written < extraRecords; written += PerChunk) {
        // The last round may need only part of the chunk. Each record takes nine bytes, so for
        // 1,500,000 records the second round writes the remaining 451,424, which is 4,062,816
        // bytes. A failed write leaves the shorter file on disk.
        const qint64 records = qMin(PerChunk, extraRecords - written);
        if (file.write(chunk.constData(), chunk.size() / PerChunk * records) < 0)
            return false;
    }
    return true;
}

// 10000, 3 and 50 give 10000, 10050 and 10100; a count of zero gives an empty list.
QList<qint32> serverTimesFrom(qint32 first, int count, qint32 step)
{
    QList<qint32> times;
    for (int i = 0; i < count; ++i)
        times.append(first + i * step);
    return times;
}

namespace {

// An entity as the field table sends it: one 32-bit value per field, floats as their bits.
using FieldValues = std::vector<quint32>;

// Places are found by field name, because the order and number of fields depend on the protocol.
// Fields not named here stay zero.
FieldValues fieldValues(int protocol, const SyntheticEntity& entity)
{
    const auto fields = engineFields(protocol).entity;
    FieldValues values(fields.size(), 0);
    std::vector<std::pair<const char*, int>> kept = {{{"eType", entity.type},
                                                      {"eFlags", entity.flags},
                                                      {"time", entity.time},
                                                      {"time2", entity.time2},
                                                      {"eventParm", entity.eventParm},
                                                      {"otherEntityNum", entity.otherEntity},
                                                      {"otherEntityNum2", entity.otherEntity2},
                                                      {"weapon", entity.weapon},
                                                      {"loopSound", entity.loopSound}}};
    // These five are set only outside the arena protocols, so for those the entity's values for
    // them are dropped.
    if (!isArenaProtocol(protocol))
        kept.insert(kept.end(), {{"density", entity.density},
                                 {"teamNum", entity.teamNum},
                                 {"effect1Time", entity.effect1Time},
                                 {"effect2Time", entity.effect2Time},
                                 {"effect3Time", entity.effect3Time}});
    for (const auto& [name, value] : kept)
        values[fieldIndex(fields, name)] = quint32(value);
    const std::array<std::pair<const char*, float>, 3> place = {
        {{"pos.trBase[0]", entity.x}, {"pos.trBase[1]", entity.y}, {"pos.trBase[2]", entity.z}}};
    // The float's bits are stored, not its rounded value, so later comparisons work on plain
    // integers for every field.
    for (const auto& [name, value] : place)
        values[fieldIndex(fields, name)] = std::bit_cast<quint32>(value);
    return values;
}

// A float field's value: a small whole number in 13 bits, anything else in full.
void writeFloat(MessageWriter& message, quint32 bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // 5 goes out as 4101 and -7 as 4089, while 100.25 is not whole and takes all 32 bits. With 13
    // bits the short form reaches from -4096 to 4095.
    const int whole = int(value);
    if (float(whole) == value && whole + 4096 >= 0 &&
        whole + 4096 < (1 << demo::FloatAsIntegerBits)) {
        message.bits(0, 1);
        message.bits(quint32(whole + 4096), demo::FloatAsIntegerBits);
    } else {
        message.bits(1, 1);
        message.bits(bits, 32);
    }
}

// Entity `number`'s change from `from` to `to`, written whole even when nothing changed.
void writeEntityDelta(MessageWriter& message, int protocol, int number, const FieldValues& from,
                      const FieldValues& to)
{
    message.bits(quint32(number), demo::EntityNumberBits);
    message.bits(0, 1); // not removed
    // The count runs up to the last changed field, and those after it are not sent. If only fields
    // 2 and 5 differ, it is 6 and the change bits are 0, 0, 1, 0, 0, 1. `from` must have as many
    // values as `to`.
    int count = 0;
    for (size_t field = 0; field < to.size(); ++field) {
        if (from[field] != to[field])
            count = int(field) + 1;
    }
    message.bits(count > 0, 1);
    if (count == 0)
        return;
    message.byte(count);
    for (int field = 0; field < count; ++field) {
        const bool changed = from[field] != to[field];
        message.bits(changed, 1);
        if (!changed)
            continue;
        // Zero has a bit of its own, so a field that falls back to zero costs two bits whatever
        // its width.
        message.bits(to[field] != 0, 1);
        if (to[field] == 0)
            continue;
        const int width = std::abs(engineFields(protocol).entity[field].bits);
        if (width == 0)
            writeFloat(message, to[field]);
        else
            message.bits(to[field], width);
    }
}

void writeEntityBaselines(MessageWriter& message, int protocol,
                          const QList<SyntheticEntity>& baselines)
{
    for (const SyntheticEntity& entity : baselines) {
        message.byte(OpBaseline);
        const FieldValues values = fieldValues(protocol, entity);
        // A baseline is a change from an entity whose fields are all zero, so only its nonzero
        // fields carry values.
        writeEntityDelta(message, protocol, entity.number, FieldValues(values.size(), 0), values);
    }
}

// The player's own state: the command time and a place each time, the health among the
// stats, and in this game an ammo and a clip count.
void writePlayerState(MessageWriter& message, int protocol, qint32 serverTime)
{
    const bool territory = !isArenaProtocol(protocol);
    const auto fields = engineFields(protocol).player;
    const int timeField = fieldIndex(fields, "commandTime");
    const int placeField = fieldIndex(fields, "origin[0]");
    // commandTime must stand before origin[0] in the table: the loop below stops at the place,
    // which is written after it as the last field. Player fields have a change bit but no zero
    // bit.
    message.byte(qMax(timeField, placeField) + 1);
    for (int field = 0; field < placeField; ++field) {
        message.bits(field == timeField, 1);
        if (field == timeField)
            message.bits(quint32(serverTime), std::abs(fields[field].bits));
    }
    message.bits(1, 1);
    // The added half keeps the value from being whole, so writeFloat sends it in full: at 10050 it
    // is 50.5.
    writeFloat(message, std::bit_cast<quint32>(float(serverTime % 1000) + 0.5f));

    message.bits(1, 1); // the arrays changed
    message.bits(1, 1); // the stats: the health
    // A mask of sixteen bits says which slots follow, here slot 0 alone. Its value runs from 100
    // down to 51 as the server time moves on.
    message.bits(1, 16);
    message.bits(quint32(100 - serverTime % 50), 16);
    message.bits(0, 1); // persistant
    message.bits(0, 1); // holdable or ammo
    message.bits(1, 1); // powerups, in longs
    message.bits(1 << 3, 16);
    message.bits(quint32(serverTime), 32);
    if (!territory)
        return;
    message.bits(1, 1); // ammo: one group of sixteen
    // Only the second group is sent, with slot 2 set, so the count of 30 belongs to index 16 + 2 =
    // 18.
    for (int group = 0; group < 4; ++group) {
        message.bits(group == 1, 1);
        if (group == 1) {
            message.bits(1 << 2, 16);
            message.bits(30, 16);
        }
    }
    // Unlike the ammo, the clips have no leading bit for all four groups. Slot 8 of the first
    // group changes with the time: 20 at 10100.
    for (int group = 0; group < 4; ++group) { // clips
        message.bits(group == 0, 1);
        if (group == 0) {
            message.bits(1 << 8, 16);
            message.bits(quint32(serverTime % 30), 16);
        }
    }
}

} // namespace

QByteArray writeDemoSnapshots(const SyntheticDemo& demo, const QList<SyntheticSnapshot>& snapshots,
                              const QList<SyntheticEntity>& baselines)
{
    const int protocol = demo.protocol;
    QMap<int, FieldValues> baselineValues;
    // gameState gets the same baselines below. Both must agree, since an entity that comes into
    // view is written as a change from its baseline.
    for (const SyntheticEntity& entity : baselines)
        baselineValues.insert(entity.number, fieldValues(protocol, entity));
    const FieldValues nothing(engineFields(protocol).entity.size(), 0);

    QByteArray file = record(0, gameState(demo, baselines));
    QList<QMap<int, FieldValues>> written; // each message's entities, by number
    QList<std::pair<qint32, QByteArray>> lastCommands;
    qint32 commandNumber = demo.commandSequence;
    for (const SyntheticSnapshot& snapshot : snapshots) {
        // Sequences start at 1, so message `sequence` will stand at written[sequence - 1].
        const qint32 sequence = qint32(written.size()) + 1;
        MessageWriter message;
        message.longValue(sequence);
        // Commands sent again keep their old numbers, and only new ones count on. If message 1
        // holds commands 1 and 2, message 2 with resending and one new command holds 1, 2 and 3.
        QList<std::pair<qint32, QByteArray>> commands =
            snapshot.resendCommands ? lastCommands : QList<std::pair<qint32, QByteArray>>();
        for (const QByteArray& command : snapshot.commands)
            commands.append({++commandNumber, command});
        for (const auto& [number, command] : std::as_const(commands)) {
            message.byte(OpServerCommand);
            message.longValue(number);
            message.string(command);
        }
        // Includes the ones just sent again, so resending in several messages in a row carries the
        // whole run along.
        lastCommands = commands;

        message.byte(OpSnapshot);
        message.longValue(snapshot.serverTime);
        message.byte(snapshot.deltaBack);
        message.byte(0); // flags
        message.byte(1); // the area mask
        message.byte(0xff);
        writePlayerState(message, protocol, snapshot.serverTime);

        // In message 3 a deltaBack of 1 picks written[1], the second message. A value of 0, or one
        // that reaches before the first message, compares with an empty snapshot, though the byte
        // above is still written as given.
        const QMap<int, FieldValues> from = snapshot.deltaBack > 0 && snapshot.deltaBack < sequence
                                                ? written[sequence - 1 - snapshot.deltaBack]
                                                : QMap<int, FieldValues>();
        QMap<int, FieldValues> now;
        for (const SyntheticEntity& entity : snapshot.entities)
            now.insert(entity.number, fieldValues(protocol, entity));
        // Joins both lists into rising order, each number once. From {3, 7} to {7, 9}, 3 is
        // written as removed, 7 only if it changed, and 9 as new.
        QList<int> numbers = from.keys() + now.keys();
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        for (int number : std::as_const(numbers)) {
            if (!now.contains(number)) { // removed
                message.bits(quint32(number), demo::EntityNumberBits);
                message.bits(1, 1);
            } else if (!from.contains(number)) {
                // A new entity is written even when it equals its baseline, since its number alone
                // tells that it came into view.
                writeEntityDelta(message, protocol, number, baselineValues.value(number, nothing),
                                 now[number]);
            } else if (from[number] != now[number]) {
                writeEntityDelta(message, protocol, number, from[number], now[number]);
            }
        }
        // The highest entity number ends the list, so no entity in a snapshot may use it.
        message.bits(demo::MaxEntities - 1, demo::EntityNumberBits);
        message.byte(OpEnd);
        written.append(now);
        file += record(sequence, message.bytes());
    }
    // The end marker is added here whatever demo.endMarker says.
    return file + QByteArray(8, '\xff');
}

SyntheticEntity obituary(const SyntheticDemo& demo, int number, int victim, int killer, int means)
{
    // The place covers both ways of writing a float: 100.25 in full, 5 and -7 in the short form.
    SyntheticEntity entity{.number = number, .x = 100.25f, .y = 5, .z = -7};
    if (demo.protocol < 83) {
        entity.type = 13 + 60; // ET_EVENTS + EV_OBITUARY of the other games
    } else if (demo.gameName == "legacy") {
        entity.type = 62 + 68; // one entity type more, and the original's obituary number
    } else {
        entity.type = 61 + 70;
    }
    // The protocol is tested as well because gameName is "etpro" by default, and recordings of the
    // other games must keep the usual fields.
    if (demo.protocol >= 83 && demo.gameName == "etpro") {
        // ETpro's own layout, as its recordings hold it.
        entity.flags = means;
        entity.time = victim;
        entity.time2 = killer;
    } else {
        entity.eventParm = means;
        entity.otherEntity = victim;
        entity.otherEntity2 = killer;
    }
    return entity;
}

SyntheticEntity popupMessage(const SyntheticDemo& demo, int number, int type, int how, int which,
                             int team, int density)
{
    // ET_EVENTS + EV_POPUPMESSAGE: ET: Legacy has one entity type more and two events fewer.
    const int eventType = demo.gameName == "legacy" ? 62 + 124 : 61 + 126;
    // `type` is the popup's own and goes into effect1Time; the entity's type holds the event, 186
    // for "legacy" and 187 otherwise. Designated initializers must keep the order in which the
    // struct declares its fields.
    return {.number = number,
            .type = eventType,
            .density = density,
            .teamNum = team,
            .effect1Time = type,
            .effect2Time = how,
            .effect3Time = which};
}

QByteArray writeSnapshotRecord(const SyntheticDemo& demo, qint32 serverTime, qint32 sequence)
{
    return record(sequence, snapshot(demo, serverTime, sequence));
}

// A message the server sends between snapshots: commands and nothing else.
QByteArray writeCommandRecord(const SyntheticDemo& demo, qint32 sequence)
{
    // All commands here carry the record's sequence as their number, as in snapshot().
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
