/*
 * Packs what a demo's players did, and its moments, into one byte string and reads it back. The
 * string holds the number of player lines, their counts as nibbles followed by the escaped values,
 * the targets, then the moments. packFigures and unpackFigures go through these parts in the same
 * order, so a change to one needs its match in the other. Weapon names and the rest of each score
 * are not in the bytes: the reader is given them, in the number and order they had when packed.
 */
#include "core/store/playerfacts.h"

#include "core/store/varints.h"

#include <limits>
#include <vector>

namespace krellix::store {

namespace {

// The players' numbers are small: each takes four bits, and one of fifteen or more the escape
// 15, its value less 15 following as a number after all the nibbles. A row of counts (a player's
// kills by weapon, or by victim) is a nibble of four cells' bits that tell which are not zero,
// then each of those less one.
constexpr quint8 Escape = 15;

// Gathers nibbles and escaped values apart, because the nibble count that goes out first is known
// only once the last player is in.
class NibbleWriter
{
public:
    void put(quint64 value)
    {
        // 14 is stored as the nibble 14, 15 as the escape with 0 after the nibbles, and 20 as the
        // escape with 5.
        if (value < Escape) {
            nibbles_.push_back(quint8(value));
            return;
        }
        nibbles_.push_back(Escape);
        putNumber(escapes_, value - Escape);
    }

    // A row of six with 3 kills in cell 1 and 1 kill in cell 4 gives the nibbles 2, 2, 1, 0: the
    // first group's bits, 3 - 1, the second group's bits, 1 - 1. A group without kills still takes
    // a zero nibble, so the reader needs only the row's size.
    void putRow(const QList<players::KillCount>& counts, int size)
    {
        // The counts come by their indexes, each within the row and above zero.
        qsizetype next = 0;
        for (int group = 0; group < size; group += 4) {
            quint8 bits = 0;
            // Looks ahead without moving next, since the bits have to come before the counts they
            // announce.
            for (qsizetype c = next; c < counts.size() && counts[c].of < group + 4; ++c)
                bits |= quint8(1 << (counts[c].of - group));
            nibbles_.push_back(bits);
            for (; next < counts.size() && counts[next].of < group + 4; ++next)
                put(quint64(counts[next].kills - 1));
        }
    }

    // The nibbles, two a byte (the first in the low half), after their count, then the
    // escaped values.
    void writeTo(QByteArray& out) const
    {
        putNumber(out, quint64(nibbles_.size()));
        // An odd count leaves the last high half zero: 2, 2, 1 become 0x22 and 0x01.
        for (size_t n = 0; n < nibbles_.size(); n += 2)
            out += char(nibbles_[n] | (n + 1 < nibbles_.size() ? nibbles_[n + 1] << 4 : 0));
        out += escapes_;
    }

private:
    std::vector<quint8> nibbles_;
    QByteArray escapes_;
};

// Hands out nibbles in order and takes escaped values from the same NumberReader as they come up,
// so that reader stands at the targets only once the last player is read.
class NibbleReader
{
public:
    // Reads the nibbles' count and bytes from `in`, which then gives the escaped values.
    explicit NibbleReader(NumberReader& in) : in_(in)
    {
        const std::optional<quint64> count = in.number();
        const std::optional<QByteArrayView> bytes =
            count ? in.bytes((*count + 1) / 2) : std::nullopt;
        if (!bytes)
            return;
        count_ = qsizetype(*count);
        bytes_ = *bytes;
        sound_ = true;
    }

    bool sound() const { return sound_; }
    bool atEnd() const { return at_ == count_; }

    std::optional<quint64> value()
    {
        const std::optional<quint8> n = nibble();
        if (!n || *n < Escape)
            return n;
        const std::optional<quint64> escaped = in_.number();
        if (!escaped || *escaped > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return *escaped + Escape;
    }

    std::optional<QList<players::KillCount>> row(int size)
    {
        QList<players::KillCount> counts;
        for (int group = 0; group < size; group += 4) {
            const std::optional<quint8> bits = nibble();
            // The last group may be narrower than four: in a row of six it has two cells, so a
            // nibble above 3 is refused.
            if (!bits || (*bits >> std::min(size - group, 4)) != 0)
                return std::nullopt;
            for (int cell = 0; cell < 4; ++cell) {
                if (!(*bits >> cell & 1))
                    continue;
                const std::optional<quint64> kills = value();
                if (!kills)
                    return std::nullopt;
                counts.append({group + cell, int(*kills + 1)});
            }
        }
        return counts;
    }

private:
    std::optional<quint8> nibble()
    {
        if (!sound_ || at_ == count_)
            return std::nullopt;
        const auto byte = quint8(bytes_[at_ / 2]);
        return quint8(at_++ % 2 == 0 ? byte & 0xf : byte >> 4);
    }

    NumberReader& in_;
    QByteArrayView bytes_;
    qsizetype count_ = 0;
    qsizetype at_ = 0;
    bool sound_ = false;
};

// A moment's weapons, one bit each, eight a byte.
void putWeapons(QByteArray& out, const QList<int>& weapons, int size)
{
    QByteArray bits((size + 7) / 8, '\0');
    for (const int weapon : weapons)
        bits[weapon / 8] = char(bits[weapon / 8] | (1 << (weapon % 8)));
    out += bits;
}

} // namespace

QByteArray packFigures(const players::DemoFigures& figures)
{
    QByteArray out;
    const int lines = int(figures.lines.size());
    putNumber(out, quint64(lines));
    NibbleWriter numbers;
    for (const players::PlayerLine& line : figures.lines) {
        for (const int number :
             {line.score.teamKills, line.score.suicides, line.score.bestSpree, line.bestMultiKill})
            numbers.put(quint64(number));
        numbers.putRow(line.weapons, int(figures.weapons.size()));
        // Victims are counted by their line's place, so this row has one cell for each line.
        numbers.putRow(line.victims, lines);
    }
    numbers.writeTo(out);

    QStringList targets; // each once: the same gate is built and destroyed all match long
    for (const players::Moment& moment : figures.moments)
        if (!moment.target.isEmpty() && !targets.contains(moment.target))
            targets.append(moment.target);
    putNumber(out, quint64(targets.size()));
    for (const QString& target : targets) {
        const QByteArray utf8 = target.toUtf8();
        putNumber(out, quint64(utf8.size()));
        out += utf8;
    }
    putNumber(out, quint64(figures.moments.size()));
    qint64 lastStart = 0;
    for (const players::Moment& moment : figures.moments) {
        putNumber(out, quint64(moment.kind));
        // Shifted by one so that a line of -1 is stored as 0.
        putNumber(out, quint64(moment.line + 1));
        putNumber(out, zigzag(qint64(moment.startServerTime) - lastStart));
        lastStart = moment.startServerTime;
        putNumber(out, zigzag(qint64(moment.endServerTime) - moment.startServerTime));
        // The kind decides which fields follow: an objective is written without kills or weapons,
        // the other kinds without objective, team or target.
        if (moment.kind == players::MomentKind::Objective) {
            putNumber(out, quint64(moment.objective));
            putNumber(out, quint64(moment.team));
            // indexOf gives -1 for an empty target, which was left out of the list, so 0 means no
            // target and 1 the first.
            putNumber(out, quint64(targets.indexOf(moment.target) + 1));
            continue;
        }
        putNumber(out, quint64(moment.kills));
        putWeapons(out, moment.weapons, int(figures.weapons.size()));
    }
    return out;
}

std::optional<players::DemoFigures> unpackFigures(QByteArrayView bytes, const QStringList& weapons,
                                                  const QList<demo::ScoreLine>& scores)
{
    NumberReader in(bytes);
    players::DemoFigures figures;
    figures.weapons = weapons;
    const int weaponCount = int(weapons.size());
    const std::optional<quint64> lines = in.number();
    // The rows below are sized by the number of scores, so with another count the nibbles would be
    // read in the wrong places.
    if (!lines || *lines != quint64(scores.size()))
        return std::nullopt;
    NibbleReader numbers(in);
    if (!numbers.sound())
        return std::nullopt;
    for (const demo::ScoreLine& score : scores) {
        players::PlayerLine line{score, 0, {}, {}};
        // These four replace what the line copied from its score or started at zero; the score's
        // other fields stay as given.
        for (int* number : {&line.score.teamKills, &line.score.suicides, &line.score.bestSpree,
                            &line.bestMultiKill}) {
            const std::optional<quint64> value = numbers.value();
            if (!value)
                return std::nullopt;
            *number = int(*value);
        }
        std::optional<QList<players::KillCount>> byWeapon = numbers.row(weaponCount);
        std::optional<QList<players::KillCount>> byVictim = numbers.row(int(scores.size()));
        if (!byWeapon || !byVictim)
            return std::nullopt;
        line.weapons = std::move(*byWeapon);
        line.victims = std::move(*byVictim);
        figures.lines.append(std::move(line));
    }
    // Nibbles left over mean that the bytes do not fit the weapons and scores given.
    if (!numbers.atEnd())
        return std::nullopt;

    const std::optional<quint64> targetCount = in.number();
    // A target takes at least the byte of its length, so a larger count cannot be true and is
    // refused before the loop.
    if (!targetCount || *targetCount > quint64(bytes.size()))
        return std::nullopt;
    QStringList targets;
    for (quint64 t = 0; t < *targetCount; ++t) {
        const std::optional<quint64> size = in.number();
        const std::optional<QByteArrayView> utf8 = size ? in.bytes(*size) : std::nullopt;
        if (!utf8)
            return std::nullopt;
        targets.append(QString::fromUtf8(*utf8));
    }
    const std::optional<quint64> momentCount = in.number();
    if (!momentCount || *momentCount > quint64(bytes.size()))
        return std::nullopt;
    qint64 start = 0;
    for (quint64 m = 0; m < *momentCount; ++m) {
        // Initialised from left to right, which is the order the numbers were written in.
        const std::optional<quint64> kind = in.number(), line = in.number(),
                                     startDelta = in.number(), length = in.number();
        // A line equal to the number of scores is allowed because of the shift: with 8 players, 0
        // to 8 stand for -1 to 7.
        if (!kind || !line || !startDelta || !length ||
            *kind > quint64(players::MomentKind::Objective) || *line > quint64(scores.size()))
            return std::nullopt;
        players::Moment moment;
        moment.kind = players::MomentKind(*kind);
        moment.line = int(*line) - 1;
        start += unzigzag(*startDelta);
        moment.startServerTime = qint32(start);
        moment.endServerTime = qint32(start + unzigzag(*length));
        if (moment.kind == players::MomentKind::Objective) {
            const std::optional<quint64> objective = in.number(), team = in.number(),
                                         target = in.number();
            if (!objective || !team || !target ||
                *objective > quint64(demo::ObjectiveAction::Captured) ||
                *target > quint64(targets.size()))
                return std::nullopt;
            moment.objective = demo::ObjectiveAction(*objective);
            moment.team = int(*team);
            moment.target = *target > 0 ? targets[qsizetype(*target - 1)] : QString();
        } else {
            const std::optional<quint64> kills = in.number();
            const std::optional<QByteArrayView> bits = in.bytes(quint64(weaponCount + 7) / 8);
            if (!kills || !bits)
                return std::nullopt;
            moment.kills = int(*kills);
            for (int weapon = 0; weapon < weaponCount; ++weapon)
                if (quint8((*bits)[weapon / 8]) >> (weapon % 8) & 1)
                    moment.weapons.append(weapon);
            // Bits past the last weapon must be zero: with ten weapons, the upper six of the
            // second byte. A multiple of eight has no spare bits, and that test also keeps back()
            // from an empty view when there are no weapons.
            if (weaponCount % 8 != 0 && quint8(bits->back()) >> (weaponCount % 8) != 0)
                return std::nullopt;
        }
        figures.moments.append(std::move(moment));
    }
    // Bytes left after the last moment void the whole value.
    if (!in.atEnd())
        return std::nullopt;
    return figures;
}

} // namespace krellix::store
