#include "core/store/playerfacts.h"

#include "core/store/varints.h"

namespace krellix::store {

namespace {

// A row of `size` counts, most of them zero in a long match: each count as it is, a run of
// zeros as a zero and the run's length less one.
void putRow(QByteArray& out, const QList<players::KillCount>& counts, int size)
{
    int next = 0; // the first index not written yet
    const auto zerosUpTo = [&](int end) {
        if (end > next) {
            putNumber(out, 0);
            putNumber(out, quint64(end - next - 1));
        }
    };
    for (const players::KillCount& count : counts) {
        zerosUpTo(count.of);
        putNumber(out, quint64(count.kills));
        next = count.of + 1;
    }
    zerosUpTo(size);
}

std::optional<QList<players::KillCount>> rowOf(NumberReader& in, int size)
{
    QList<players::KillCount> counts;
    for (int index = 0; index < size;) {
        const std::optional<quint64> count = in.number();
        if (!count)
            return std::nullopt;
        if (*count > 0) {
            counts.append({index++, int(*count)});
            continue;
        }
        const std::optional<quint64> more = in.number();
        if (!more || *more >= quint64(size - index))
            return std::nullopt;
        index += int(*more) + 1;
    }
    return counts;
}

} // namespace

QByteArray packFigures(const players::DemoFigures& figures)
{
    QByteArray out;
    const int lines = int(figures.lines.size());
    putNumber(out, quint64(lines));
    for (const players::PlayerLine& line : figures.lines) {
        for (const int number :
             {line.score.teamKills, line.score.suicides, line.score.bestSpree, line.bestMultiKill})
            putNumber(out, quint64(number));
        putRow(out, line.weapons, int(figures.weapons.size()));
        putRow(out, line.victims, lines);
    }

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
        putNumber(out, quint64(moment.line + 1));
        putNumber(out, zigzag(qint64(moment.startServerTime) - lastStart));
        lastStart = moment.startServerTime;
        putNumber(out, zigzag(qint64(moment.endServerTime) - moment.startServerTime));
        if (moment.kind == players::MomentKind::Objective) {
            putNumber(out, quint64(moment.objective));
            putNumber(out, quint64(moment.team));
            putNumber(out, quint64(targets.indexOf(moment.target) + 1));
            continue;
        }
        putNumber(out, quint64(moment.kills));
        putNumber(out, quint64(moment.weapons.size()));
        for (const int weapon : moment.weapons)
            putNumber(out, quint64(weapon));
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
    if (!lines || *lines != quint64(scores.size()))
        return std::nullopt;
    for (const demo::ScoreLine& score : scores) {
        players::PlayerLine line{score, 0, {}, {}};
        for (int* number : {&line.score.teamKills, &line.score.suicides, &line.score.bestSpree,
                            &line.bestMultiKill}) {
            const std::optional<quint64> value = in.number();
            if (!value)
                return std::nullopt;
            *number = int(*value);
        }
        std::optional<QList<players::KillCount>> byWeapon = rowOf(in, weaponCount);
        std::optional<QList<players::KillCount>> byVictim = rowOf(in, int(scores.size()));
        if (!byWeapon || !byVictim)
            return std::nullopt;
        line.weapons = std::move(*byWeapon);
        line.victims = std::move(*byVictim);
        figures.lines.append(std::move(line));
    }

    const std::optional<quint64> targetCount = in.number();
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
        const std::optional<quint64> kind = in.number(), line = in.number(),
                                     startDelta = in.number(), length = in.number();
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
            const std::optional<quint64> kills = in.number(), used = in.number();
            if (!kills || !used || *used > quint64(weaponCount))
                return std::nullopt;
            moment.kills = int(*kills);
            for (quint64 w = 0; w < *used; ++w) {
                const std::optional<quint64> weapon = in.number();
                if (!weapon || *weapon >= quint64(weaponCount))
                    return std::nullopt;
                moment.weapons.append(int(*weapon));
            }
        }
        figures.moments.append(std::move(moment));
    }
    if (!in.atEnd())
        return std::nullopt;
    return figures;
}

} // namespace krellix::store
