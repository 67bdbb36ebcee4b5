/*
 * Adds coins to a stored balance and checks that the single traced event reports both the new
 * balance and the change actually made.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/gameplay/player_meta.hpp"
#include "game_world.hpp"

namespace game::testing {
namespace {

// A level's timeline is checked from outside by what each award added, beside the balance.
TEST(CoinsTraceTest, EachCoinsEventCarriesWhatTheBalanceChangedBy) {
  // The balance may go negative but stops at INT_MAX: adding 5 to INT_MAX - 1 leaves room for 1,
  // so the amount is 1, not the 5 asked for.
  struct Case {
    int stored, added, balance, amount;
  } cases[] = {{10, 5, 15, 5}, {0, -3, -3, -3}, {INT_MAX - 1, 5, INT_MAX, 1}};
  for (const Case& c : cases) {
    GameWorld g;
    g.settings->SetInt("Coins", c.stored);
    g.LoadScene(R"([
      {"id": "meta", "components": [{"type": "Gameplay.PlayerMeta", "CoinsCounter": "@coins", "CoinsCounterOutline": "@coins"}]},
      {"id": "coins", "components": [{"type": "UiRect"}, {"type": "TextLabel"}]}])");
    g.Get<Gameplay::PlayerMeta>("meta").AddCoins(c.added);
    const std::vector<Json> coins = g.Trace("coins", "meta");
    ASSERT_EQ(coins.size(), 1u) << c.stored << " + " << c.added;
    EXPECT_EQ(coins[0]["value"], c.balance) << c.stored << " + " << c.added;
    EXPECT_EQ(coins[0]["amount"], c.amount) << c.stored << " + " << c.added;
  }
}

}  // namespace
}  // namespace game::testing
