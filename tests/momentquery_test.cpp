#include "core/search/momentquery.h"

#include <gtest/gtest.h>

namespace krellix {
namespace {

struct MomentWords
{
    const char* typed;
    int multiKillsFrom, spreesFrom;
    bool dynamite, objectives;
    QStringList players, weapons;
};

class MomentQuery : public ::testing::TestWithParam<MomentWords>
{
};

// The search's highlight words ask for moments of their kinds; player: and kills: name the
// players, weapon: the weapons, and alone asks for the kills in a row made with them.
TEST_P(MomentQuery, AsksForTheMomentsTheWordsName)
{
    const MomentWords& words = GetParam();
    const players::MomentFilter filter =
        search::momentFilterOf(search::parseSearchQuery(QString::fromUtf8(words.typed)));
    EXPECT_EQ(filter.multiKillsFrom, words.multiKillsFrom);
    EXPECT_EQ(filter.spreesFrom, words.spreesFrom);
    EXPECT_EQ(filter.dynamite, words.dynamite);
    EXPECT_EQ(filter.objectives, words.objectives);
    EXPECT_EQ(filter.players, words.players);
    EXPECT_EQ(filter.weapons, words.weapons);
}

INSTANTIATE_TEST_SUITE_P(
    Words, MomentQuery,
    ::testing::Values(
        MomentWords{"map:oasis tk len>10m", 0, 0, false, false, {}, {}},
        MomentWords{"multikill", 3, 0, false, false, {}, {}},
        MomentWords{"multikill:4 spree:7", 4, 7, false, false, {}, {}},
        MomentWords{"dynamite objective", 0, 0, true, true, {}, {}},
        MomentWords{"spree kills:^1Blaze player:Zed killed:Vortex",
                    0,
                    5,
                    false,
                    false,
                    {"blaze", "zed"},
                    {}},
        MomentWords{
            "weapon:Panzerfaust kills:blaze", 3, 5, false, false, {"blaze"}, {"panzerfaust"}},
        MomentWords{"dynamite weapon:mp40", 0, 0, true, false, {}, {"mp40"}}));

} // namespace
} // namespace krellix
