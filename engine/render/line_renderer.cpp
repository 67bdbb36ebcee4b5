/*
 * Stores a line's points and hands them out in local or world space. GetPosition, SetPosition and,
 * through GetPosition, WorldPosition share the InRange check, so a bad index is logged instead of
 * touching the vector.
 */
#include "engine/render/line_renderer.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

void LineRenderer::Bind(Registry& r) {
  auto type = r.Type<LineRenderer>();
  type.Field("positions", &LineRenderer::positions_)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace_)
      .Field("width", &LineRenderer::width_);
  BindRendererFields(type);
}

void LineRenderer::Validate() const {
  // The base check covers the material, which this override would otherwise skip.
  Renderer::Validate();
  if (width_ < 0.f) throw FieldError("width: expected 0 or more, got " + NumberText(width_));
}

void LineRenderer::SetPositionCount(int count) {
  // A negative count empties the line. Growing from 2 to 5 points keeps the first two and adds
  // three zeros.
  positions_.resize(static_cast<size_t>(std::max(count, 0)), Vec3(0.f));
}

Vec3 LineRenderer::GetPosition(int index) const {
  return InRange(index, "GetPosition") ? positions_[index] : Vec3(0.f);
}

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (InRange(index, "SetPosition")) positions_[index] = position;
}

Vec3 LineRenderer::WorldPosition(int index) const {
  // With a bad index in local space, p is zero and the result is the object's origin, not the
  // world's.
  Vec3 p = GetPosition(index);
  return useWorldSpace_ ? p : transform().TransformPoint(p);
}

bool LineRenderer::InRange(int index, std::string_view operation) const {
  if (index >= 0 && index < positionCount()) return true;
  world().log().Error("LineRenderer on \"" + object().id() + "\": " + std::string(operation) + "(" +
                      std::to_string(index) + ") outside its " + std::to_string(positionCount()) + " points");
  return false;
}

}  // namespace engine
