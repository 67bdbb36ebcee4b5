#pragma once
// Applies scene-file fields to components built in code, through the same registry
// tables the scene loader uses.
#include <string_view>

#include "engine/render/register_render.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

class SceneFields {
 public:
  SceneFields() { RegisterRender(registry_); }

  void Set(Component& c, std::string_view field, const Json& value) const {
    registry_.Find(c.TypeName())->FindField(field)->read(c, value, resolver_);
  }

 private:
  struct NoRefs : RefResolver {
    using RefResolver::RefResolver;
    Object* FindObject(std::string_view) const override { return nullptr; }
  };
  Registry registry_;
  NoRefs resolver_{registry_};
};

}  // namespace engine
