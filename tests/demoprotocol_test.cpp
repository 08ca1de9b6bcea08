// The program's field tables against the engines', typed apart in tests/enginefields.cpp.

#include "core/demo/demoprotocol.h"
#include "tests/enginefields.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace krellix {
namespace {

void expectWidths(std::span<const quint8> widths, std::span<const EngineField> engine)
{
    ASSERT_EQ(widths.size(), engine.size());
    for (size_t i = 0; i < engine.size(); ++i) {
        EXPECT_EQ(widths[i], std::abs(engine[i].bits))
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
        SCOPED_TRACE("entity");
        expectWidths(protocol->entityFields, engine.entity);
    }
    {
        SCOPED_TRACE("player");
        expectWidths(protocol->playerFields, engine.player);
    }
    const demo::EventFieldPlaces& places = protocol->eventFields;
    EXPECT_EQ(places.type, fieldIndex(engine.entity, "eType"));
    EXPECT_EQ(places.eventParm, fieldIndex(engine.entity, "eventParm"));
    EXPECT_EQ(places.otherEntity, fieldIndex(engine.entity, "otherEntityNum"));
    EXPECT_EQ(places.otherEntity2, fieldIndex(engine.entity, "otherEntityNum2"));
    EXPECT_EQ(places.weapon, fieldIndex(engine.entity, "weapon"));
    EXPECT_EQ(places.loopSound, fieldIndex(engine.entity, "loopSound"));
    // A popup message's parts, which only this game has.
    if (isArenaProtocol(GetParam())) {
        EXPECT_EQ(places.effect1, demo::NoField);
        return;
    }
    EXPECT_EQ(places.density, fieldIndex(engine.entity, "density"));
    EXPECT_EQ(places.team, fieldIndex(engine.entity, "teamNum"));
    EXPECT_EQ(places.effect1, fieldIndex(engine.entity, "effect1Time"));
    EXPECT_EQ(places.effect2, fieldIndex(engine.entity, "effect2Time"));
    EXPECT_EQ(places.effect3, fieldIndex(engine.entity, "effect3Time"));
}

INSTANTIATE_TEST_SUITE_P(EveryProtocol, DemoProtocolFields, testing::Values(68, 71, 83, 84),
                         testing::PrintToStringParamName());

} // namespace
} // namespace krellix
