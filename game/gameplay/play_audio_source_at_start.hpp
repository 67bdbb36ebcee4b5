#pragma once
#include <string_view>

#include "engine/core/component.hpp"

namespace engine {
class Registry;
}  // namespace engine

// Plays its object's sound source once, before its first frame.
class PlayAudioSourceAtStart final : public engine::Component {
 public:
  static constexpr std::string_view kTypeName = "PlayAudioSourceAtStart";
  static void Bind(engine::Registry& r);

  // The sound source must be on the same object.
  void Validate() const override;
  void Start() override;
};
