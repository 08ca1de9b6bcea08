// The program's field tables against the engines', typed apart in tests/enginefields.cpp.

#include "core/demo/demoprotocol.h"
#include "core/demo/evententity.h"
#include "tests/enginefields.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace krellix {
namespace {

// Compares two tables place by place, so order counts as well as names and widths. The engine's
// width may be negative and only its size is compared: -16 there matches 16 here.
void expectFields(std::span<const demo::NetField> fields, std::span<const EngineField> engine)
{
    // Keeps the loop inside both tables. A failed ASSERT leaves only this helper, so the caller
    // still goes on to its next table.
    ASSERT_EQ(fields.size(), engine.size());
    for (size_t i = 0; i < engine.size(); ++i) {
        EXPECT_EQ(fields[i].name, engine[i].name) << "field " << i;
        EXPECT_EQ(fields[i].bits, std::abs(engine[i].bits))
            << "field " << i << " (" << engine[i].name << ")";
    }
}

class DemoProtocolFields : public testing::TestWithParam<int>
{
};

TEST_P(DemoProtocolFields, AreTheEngines)
{
    const demo::Protocol* protocol = demo::findProtocol(GetParam());
    ASSERT_NE(protocol, nullptr);
    const EngineFields& engine = engineFields(GetParam());
    {
        // Added to each failure message until the block closes, which tells the entity table's
        // failures from the player table's.
        SCOPED_TRACE("entity");
        expectFields(protocol->entityFields, engine.entity);
    }
    {
        SCOPED_TRACE("player");
        expectFields(protocol->playerFields, engine.player);
    }

    // What each field an event needs is called in the engine; the last five, a popup
    // message's parts, only this game has.
    using demo::EventEntity;
    const std::pair<EventEntity::Field, const char*> eventFields[] = {
        {EventEntity::Type, "eType"},
        {EventEntity::Flags, "eFlags"},
        {EventEntity::Time, "time"},
        {EventEntity::Time2, "time2"},
        {EventEntity::OtherEntity, "otherEntityNum"},
        {EventEntity::OtherEntity2, "otherEntityNum2"},
        {EventEntity::EventParm, "eventParm"},
        {EventEntity::Weapon, "weapon"},
        {EventEntity::LoopSound, "loopSound"},
        {EventEntity::PositionX, "pos.trBase[0]"},
        {EventEntity::PositionY, "pos.trBase[1]"},
        {EventEntity::PositionZ, "pos.trBase[2]"},
        {EventEntity::Yaw, "apos.trBase[1]"},
        {EventEntity::Density, "density"},
        {EventEntity::Team, "teamNum"},
        {EventEntity::Effect1, "effect1Time"},
        {EventEntity::Effect2, "effect2Time"},
        {EventEntity::Effect3, "effect3Time"},
    };
    // Ties the list above to the protocol's table: a field added to one but not the other fails
    // here.
    ASSERT_EQ(protocol->eventFields.size(), std::size(eventFields));
    for (const auto& [field, name] : eventFields) {
        // The table is indexed by the event field and gives a place in the entity fields. Looking
        // that place up in the engine's table works because both tables were compared in the same
        // order above.
        const quint8 place = protocol->eventFields[field];
        // Relies on Density and the fields after it standing last in the enum; for an arena
        // protocol each of them must be marked NoField.
        if (isArenaProtocol(GetParam()) && field >= EventEntity::Density) {
            EXPECT_EQ(place, demo::NoField) << name;
            continue;
        }
        // Must come before the lookup below, which would otherwise read past the table for a place
        // that is out of range.
        ASSERT_LT(place, engine.entity.size()) << name;
        EXPECT_EQ(engine.entity[place].name, name);
    }
}

// Each protocol number runs as its own test, with the number ending its name, as in
// AreTheEngines/68.
INSTANTIATE_TEST_SUITE_P(EveryProtocol, DemoProtocolFields, testing::Values(68, 71, 83, 84),
                         testing::PrintToStringParamName());

} // namespace
} // namespace krellix
