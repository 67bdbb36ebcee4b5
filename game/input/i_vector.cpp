/*
 * Gathers an object's input sources in a fixed order and picks the first non-zero vector, so the
 * axes win over touch when both give input.
 */
#include "game/input/i_vector.hpp"

#include "engine/core/object.hpp"
#include "game/input/axis_to_vector.hpp"
#include "game/input/touch_to_vector.hpp"

namespace Input {

namespace {

template <class Source>
void Append(const engine::Object& object, MoveVectorSources& out) {
  // Keeps the component twice: as a Ref to test that it still exists, and as the IVector to read.
  if (Source* s = object.GetComponent<Source>()) out.items[out.count++] = {engine::Ref<engine::Component>(s), s};
}

}  // namespace

MoveVectorSources CollectMoveVectors(const engine::Object& object) {
  MoveVectorSources sources;
  Append<AxisToVector>(object, sources);
  Append<TouchToVector>(object, sources);
  return sources;
}

engine::Vec2 SelectMoveVector(std::span<const MoveVectorSource> sources) {
  for (const MoveVectorSource& s : sources) {
    engine::Vec2 v = s.Read();
    if (v.x != 0.f || v.y != 0.f) return v;
  }
  return engine::Vec2(0.f);
}

}  // namespace Input
