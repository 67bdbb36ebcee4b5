#include "engine/render/register_render.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/text_3d.hpp"

namespace engine {

void RegisterRender(Registry& r) {
  Camera::Bind(r);
  MeshRenderer::Bind(r);
  LineRenderer::Bind(r);
  Text3D::Bind(r);
}

RenderSystem& InstallRender(World& world, const std::filesystem::path& assetsRoot) {
  // Stepping does nothing: the phase only places it in the world's list of services.
  return world.AddSystem(FramePhase::Input, std::make_unique<RenderSystem>(assetsRoot));
}

}  // namespace engine
