/*
 * Keeps the pause menu's list and selection, and lays it out and draws it. Open builds the list
 * that all the other methods work on. ItemRect works out an item's place afresh on each call, and
 * both ItemAt and AppendTo use it, so what is drawn and what can be hit agree. Layout is in units
 * of the game's screen; only AppendTo converts to the picture's pixels.
 */
#include "app/pause_menu.hpp"

namespace app {

namespace gl = engine::gl;

namespace {

// Sizes in pixels of the game's 1080-wide screen.
constexpr glm::vec2 kItemSize{560.f, 130.f};
constexpr float kItemGap = 36.f;
constexpr float kTitleHeight = 180.f;
constexpr float kTitleFontPx = 96.f;
constexpr float kItemFontPx = 60.f;
constexpr glm::vec4 kShade{0.f, 0.f, 0.f, 0.6f};
constexpr glm::vec4 kItemColor{0.2f, 0.24f, 0.35f, 0.95f};
constexpr glm::vec4 kSelectedColor{0.95f, 0.7f, 0.2f, 1.f};
constexpr glm::vec4 kTextColor{1.f, 1.f, 1.f, 1.f};

const char* Label(PauseMenu::Item item) {
  switch (item) {
    case PauseMenu::Item::Resume:
      return "Resume";
    case PauseMenu::Item::RestartLevel:
      return "Restart level";
    case PauseMenu::Item::LevelSelect:
      return "Level select";
    // Only Quit gets here; a new Item without its own case would be labelled "Quit" too.
    default:
      return "Quit";
  }
}

}  // namespace

void PauseMenu::Open(std::span<const Item> levelItems) {
  // assign drops the items of the last opening, so they do not pile up.
  items_.assign(1, Item::Resume);
  items_.insert(items_.end(), levelItems.begin(), levelItems.end());
  items_.push_back(Item::Quit);
  open_ = true;
  selected_ = 0;
}

void PauseMenu::MoveSelection(int steps) {
  const int count = static_cast<int>(items_.size());
  // The remainder of a negative number is negative or zero, so count is added before the second
  // one: from item 0 of 4, -1 gives -1, then 3.
  selected_ = static_cast<size_t>(((static_cast<int>(selected_) + steps) % count + count) % count);
}

// The items stand in a column under the title, the whole block centred on the screen.
engine::Rect PauseMenu::ItemRect(size_t index, const engine::Screen& screen) const {
  const float count = static_cast<float>(items_.size());
  const float blockHeight = kTitleHeight + count * kItemSize.y + (count - 1.f) * kItemGap;
  // y grows upwards. With two items on a 1080 x 1920 screen the block is 476 high and top is 1018,
  // so the items start at y 888 and 722.
  const float top = (static_cast<float>(screen.height) + blockHeight) * 0.5f - kTitleHeight;
  const float y = top - static_cast<float>(index + 1) * kItemSize.y - static_cast<float>(index) * kItemGap;
  return {(static_cast<float>(screen.width) - kItemSize.x) * 0.5f, y, kItemSize.x, kItemSize.y};
}

std::optional<PauseMenu::Item> PauseMenu::ItemAt(glm::vec2 screenPoint, const engine::Screen& screen) {
  for (size_t i = 0; i < items_.size(); ++i)
    if (ItemRect(i, screen).Contains(screenPoint)) {
      // A point outside every item leaves the selection as it was.
      selected_ = i;
      return items_[i];
    }
  return std::nullopt;
}

void PauseMenu::AppendTo(gl::FrameDesc& frame, const engine::Screen& screen, int widthPx, int heightPx) const {
  // A 540 x 960 picture of a 1080 x 1920 screen scales by 0.5. Font sizes follow the vertical
  // scale.
  const glm::vec2 scale{static_cast<float>(widthPx) / static_cast<float>(screen.width),
                        static_cast<float>(heightPx) / static_cast<float>(screen.height)};
  frame.ui.push_back(gl::UiQuad{0.f, 0.f, static_cast<float>(widthPx), static_cast<float>(heightPx), 0.f, kShade});
  const engine::Rect first = ItemRect(0, screen);
  frame.ui.push_back(gl::UiText{"Paused", 0.f, (first.y + first.height) * scale.y, static_cast<float>(widthPx),
                                kTitleHeight * scale.y, kTitleFontPx * scale.y, kTextColor,
                                gl::TextAlign::MiddleCenter});
  for (size_t i = 0; i < items_.size(); ++i) {
    const engine::Rect r = ItemRect(i, screen);
    const float x = r.x * scale.x, y = r.y * scale.y, w = r.width * scale.x, h = r.height * scale.y;
    frame.ui.push_back(gl::UiQuad{x, y, w, h, 0.f, i == selected_ ? kSelectedColor : kItemColor});
    frame.ui.push_back(
        gl::UiText{Label(items_[i]), x, y, w, h, kItemFontPx * scale.y, kTextColor, gl::TextAlign::MiddleCenter});
  }
}

}  // namespace app
