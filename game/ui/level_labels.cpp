/*
 * Writes a level number as decimal text; an object without a TextLabel is left alone.
 */
#include "game/ui/level_labels.hpp"

#include <string>

#include "engine/core/object.hpp"
#include "engine/ui/text_label.hpp"

void ShowLevelNumber(const engine::Component& label, int number) {
  if (auto* text = label.GetComponent<engine::TextLabel>()) text->SetText(std::to_string(number));
}
