#pragma once
// The window's pause menu: the app's own overlay over the paused game, not scene data.
// It knows its items, which one is selected and where they are on the game's screen;
// the window turns keys, clicks and taps into its calls.
#include <glm/glm.hpp>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/gl/frame_desc.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/rect.hpp"

namespace app {

class PauseMenu {
 public:
  enum class Item { Resume, RestartLevel, LevelSelect, Quit };

  bool isOpen() const { return open_; }
  // Opens with Resume selected, offering Resume, the `levelItems` (those the scene can do;
  // none in the demo, which plays its own levels) and Quit.
  void Open(std::span<const Item> levelItems);
  void Close() { open_ = false; }

  std::span<const Item> items() const { return items_; }
  Item selected() const { return items_[selected_]; }
  // Moves the selection by `steps` items, wrapping round.
  void MoveSelection(int steps);
  // The item under a point of the game's screen (selecting it), if any.
  std::optional<Item> ItemAt(glm::vec2 screenPoint, const engine::Screen& screen);

  // Appends the menu to a frame drawn as a picture of widthPx x heightPx of the screen.
  void AppendTo(engine::gl::FrameDesc& frame, const engine::Screen& screen, int widthPx, int heightPx) const;

 private:
  engine::Rect ItemRect(size_t index, const engine::Screen& screen) const;

  std::vector<Item> items_{Item::Resume, Item::Quit};
  size_t selected_ = 0;
  bool open_ = false;
};

}  // namespace app
