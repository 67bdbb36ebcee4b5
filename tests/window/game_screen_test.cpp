/*
 * Checks the arithmetic between window and game screen, then the pause menu that is drawn on that
 * screen. The menu test feeds the centres of the drawn quads back into ItemAt, so drawing and hit
 * testing have to agree on one layout. None of it opens a window or a GL context.
 */
#include "app/game_screen.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "app/pause_menu.hpp"

namespace app {
namespace {

TEST(GameScreenTest, KeepsTheReferenceWidthAndThePicturesAspect) {
  struct Case {
    int width, height;
    int screenHeight;
  } cases[] = {{540, 960, 1920}, {270, 480, 1920}, {1080, 1920, 1920}, {600, 1000, 1800}, {1920, 1080, 608}};
  // The height is 1080 * height / width, rounded: 600 x 1000 gives 1800, and 1920 x 1080 gives
  // 607.5, which becomes 608.
  for (const Case& c : cases) {
    const engine::Screen screen = GameScreenFor(c.width, c.height);
    EXPECT_EQ(screen.width, 1080) << c.width << " x " << c.height;
    EXPECT_EQ(screen.height, c.screenHeight) << c.width << " x " << c.height;
  }
}

TEST(GameScreenTest, WindowPointsTurnIntoScreenPointsWithYUp) {
  const engine::Screen screen{1080, 1920};
  const glm::vec2 window{540.f, 960.f};
  struct Case {
    glm::vec2 windowPoint, screenPoint;
  } cases[] = {{{0, 0}, {0, 1920}}, {{540, 960}, {1080, 0}}, {{270, 240}, {540, 1440}}};
  // For (270, 240), x is 270 / 540 * 1080 = 540 and y is 1920 - 240 / 960 * 1920 = 1440.
  for (const Case& c : cases) {
    const glm::vec2 p = ScreenPointFromWindow(c.windowPoint, window, screen);
    EXPECT_FLOAT_EQ(p.x, c.screenPoint.x);
    EXPECT_FLOAT_EQ(p.y, c.screenPoint.y);
  }
}

// Every item is found where it is drawn, with all the level items or none.
TEST(PauseMenuTest, ItemsAreFoundWhereTheyAreDrawnAndTheSelectionWraps) {
  using Item = PauseMenu::Item;
  const engine::Screen screen{1080, 1800};
  const std::vector<Item> allLevelItems{Item::RestartLevel, Item::LevelSelect};
  for (const std::vector<Item>& levelItems : {allLevelItems, std::vector<Item>()}) {
    PauseMenu menu;
    menu.Open(levelItems);
    engine::gl::FrameDesc frame;
    menu.AppendTo(frame, screen, screen.width, screen.height);
    std::vector<Item> found;
    for (const engine::gl::UiDraw& draw : frame.ui) {
      const auto* quad = std::get_if<engine::gl::UiQuad>(&draw);
      if (quad == nullptr || quad->w >= static_cast<float>(screen.width)) continue;  // the shade
      if (std::optional<Item> item = menu.ItemAt({quad->x + quad->w / 2, quad->y + quad->h / 2}, screen))
        found.push_back(*item);
    }
    EXPECT_EQ(menu.items().size(), levelItems.size() + 2) << "Resume, the level items, Quit";
    // The vectors compare in order, so the quads must also be appended in the order of the items.
    EXPECT_EQ(found, std::vector<Item>(menu.items().begin(), menu.items().end()));
    EXPECT_EQ(menu.ItemAt({5.f, 5.f}, screen), std::nullopt);

    menu.MoveSelection(1);
    // The selection was moved off Resume first, so this shows that opening the menu again resets
    // it.
    menu.Open(levelItems);
    EXPECT_EQ(menu.selected(), Item::Resume);
    menu.MoveSelection(-1);
    EXPECT_EQ(menu.selected(), Item::Quit) << "up from the first item wraps to the last";
    menu.MoveSelection(1);
    EXPECT_EQ(menu.selected(), Item::Resume);
  }
}

}  // namespace
}  // namespace app
