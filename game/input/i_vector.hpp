#pragma once
// The move vector: what steering components read from their input sources each frame.
#include <array>
#include <cstddef>
#include <span>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {
class Component;
class Object;
}  // namespace engine

namespace Input {

class IVector {
 public:
  // The current move vector; (0, 0) means no input.
  virtual engine::Vec2 Vector() const = 0;

 protected:
  ~IVector() = default;
};

// One input source as a steering component holds it across frames: the component's Ref
// says whether the source still exists before its vector is read.
struct MoveVectorSource {
  engine::Ref<engine::Component> component;
  const IVector* source = nullptr;

  engine::Vec2 Read() const { return component ? source->Vector() : engine::Vec2(0.f); }
};

// The object's AxisToVector, then its TouchToVector: the order in which they are asked. A
// missing one is left out. Held in place, so a steering component's update reads them without
// a trip to another block of memory.
struct MoveVectorSources {
  std::array<MoveVectorSource, 2> items;
  size_t count = 0;

  operator std::span<const MoveVectorSource>() const { return {items.data(), count}; }
};
MoveVectorSources CollectMoveVectors(const engine::Object& object);

// The first source's vector that is not exactly (0, 0), or (0, 0).
engine::Vec2 SelectMoveVector(std::span<const MoveVectorSource> sources);

}  // namespace Input
