/*
 * Registers the UI component types and adds the UiSystem to a world.
 */
#include "engine/ui/register_ui.hpp"

#include <stdexcept>

#include "engine/input/input_system.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text_label.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

void RegisterUi(Registry& r) {
  UiRect::Bind(r);
  GridLayout::Bind(r);
  TextLabel::Bind(r);
  Image::Bind(r);
  Button::Bind(r);
}

UiSystem& InstallUi(World& world) {
  InputSystem* input = world.FindSystem<InputSystem>();
  // UiSystem takes the input system by reference, so that must exist first; the render system is
  // looked up just to enforce the install order.
  if (!input || !world.FindSystem<RenderSystem>())
    throw std::logic_error("engine::InstallUi needs InstallRender and InstallInput first");
  return world.AddSystem(FramePhase::Input, std::make_unique<UiSystem>(world, *input));
}

}  // namespace engine
