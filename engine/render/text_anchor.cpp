/*
 * Registers the anchor names in TextAnchor's declaration order; a new member needs its name at the
 * same position.
 */
#include "engine/render/text_anchor.hpp"

#include "engine/scene/registry.hpp"

namespace engine {

void BindTextAnchor(Registry& r) {
  r.Enum<TextAnchor>({"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                      "LowerLeft", "LowerCenter", "LowerRight"});
}

}  // namespace engine
