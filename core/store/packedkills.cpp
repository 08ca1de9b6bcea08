/*
 * Turns a demo's kills into one run of bytes and back. packKills writes seven numbers for each
 * kill and unpackKills takes them in the same order, so the two must change together. Weapon names
 * stay outside the bytes, in a list that the seventh number indexes.
 */
#include "core/store/packedkills.h"

#include "core/store/varints.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace krellix::store {

PackedKills packKills(const QList<demo::DemoEvent>& events)
{
    PackedKills packed;
    for (const demo::DemoEvent& event : events)
        if (isKill(event) && !packed.weapons.contains(event.means))
            packed.weapons.append(event.means);
    QByteArray& out = packed.kills;
    qint64 lastTime = 0;
    for (const demo::DemoEvent& event : events) {
        if (!isKill(event))
            continue;
        // Each time is stored as its distance from the kill before, the first from zero: kills at
        // 1000 and 1250 give 1000 and 250.
        putNumber(out, zigzag(qint64(event.serverTime) - lastTime));
        lastTime = event.serverTime;
        putNumber(out, zigzag(event.matchClock));
        // The lowest bit is the headshot: kind 1 with a headshot gives 3, read back as 3 >> 1 = 1
        // and 3 & 1 = 1.
        putNumber(out, quint64(event.kind) << 1 | quint64(event.headshot));
        putNumber(out, zigzag(event.killer));
        putNumber(out, zigzag(event.victim));
        putNumber(out, zigzag(event.meansOfDeath));
        putNumber(out, quint64(packed.weapons.indexOf(event.means)));
    }
    return packed;
}

std::optional<QList<demo::DemoEvent>> unpackKills(const PackedKills& packed)
{
    constexpr int Fields = 7;
    NumberReader in(packed.kills);
    QList<demo::DemoEvent> kills;
    qint64 time = 0;
    while (!in.atEnd()) {
        std::optional<quint64> fields[Fields];
        for (auto& field : fields)
            field = in.number();
        // Bytes that end inside a kill void the whole list, not only that kill.
        if (!std::all_of(std::begin(fields), std::end(fields),
                         [](auto f) { return f.has_value(); }))
            return std::nullopt;
        const quint64 kind = *fields[2] >> 1;
        if (kind > quint64(demo::DemoEventKind::Suicide) ||
            *fields[6] >= quint64(packed.weapons.size()))
            return std::nullopt;
        time += unzigzag(*fields[0]);
        demo::DemoEvent kill;
        kill.serverTime = qint32(time);
        kill.matchClock = qint32(unzigzag(*fields[1]));
        kill.kind = demo::DemoEventKind(kind);
        kill.headshot = *fields[2] & 1;
        kill.killer = int(unzigzag(*fields[3]));
        kill.victim = int(unzigzag(*fields[4]));
        kill.meansOfDeath = int(unzigzag(*fields[5]));
        kill.means = packed.weapons.at(qsizetype(*fields[6]));
        kills.append(std::move(kill));
    }
    return kills;
}

} // namespace krellix::store
