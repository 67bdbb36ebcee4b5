/*
 * Exposes a label's fields and its text setter to the registry, and makes sure the label's object
 * has a rectangle when it wakes.
 */
#include "engine/ui/text_label.hpp"

#include "engine/scene/registry.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

void TextLabel::Bind(Registry& r) {
  BindTextAnchor(r);
  r.Type<TextLabel>()
      .Field("text", &TextLabel::text_)
      .Field("fontSize", &TextLabel::fontSize_)
      .Field("color", &TextLabel::color_)
      .Field("alignment", &TextLabel::alignment_)
      .Method("SetText", &TextLabel::SetText);
}

void TextLabel::Awake() { UiRect::Require(object()); }

}  // namespace engine
