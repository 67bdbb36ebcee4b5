/*
 * Turns the world's current state into the one frame description the renderer draws from. Build
 * empties the frame and looks for a camera; meshes, lines, texts and particles are added only if
 * there is one, while the UI is added either way, scaled from the game's screen to the picture.
 * The same frame is refilled on each call, and parts of it point at pixels and points owned by
 * textures and by the builder, so it must be drawn before the world moves on or Build runs again.
 */
#include "app/frame_builder.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/effects/particle_emitter.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/text_3d.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text_label.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"

namespace app {

namespace gl = engine::gl;

namespace {

// How much of its colour a pressed button keeps: the press shows at once under the finger.
constexpr float kPressedShade = 0.7f;

// Characters do not come through here: AddMeshes puts them in a list of their own first.
gl::MeshKind KindOf(engine::MeshShape shape) {
  switch (shape) {
    case engine::MeshShape::Sphere:
      return gl::MeshKind::Sphere;
    case engine::MeshShape::Capsule:
      return gl::MeshKind::Capsule;
    case engine::MeshShape::Cylinder:
      return gl::MeshKind::Cylinder;
    case engine::MeshShape::Plane:
      return gl::MeshKind::Plane;
    default:
      return gl::MeshKind::Box;
  }
}

// The animator that poses a character: on its object or the nearest ancestor.
const engine::Animator* PosingAnimator(const engine::Object& object) {
  for (const engine::Object* o = &object; o != nullptr; o = o->parent())
    if (const auto* animator = o->GetComponent<engine::Animator>()) return animator;
  return nullptr;
}

}  // namespace

// The pixels are not copied: the image carries a pointer to the texture's own, so the texture must
// outlive the frame's drawing. A texture without pixels gives the same empty image as null.
gl::TextureImage ImageOf(const engine::Texture* texture) {
  if (texture == nullptr || texture->rgba.empty()) return {};
  return {texture->width, texture->height, texture->rgba.data(), texture->id, 0};
}

const gl::FrameDesc& FrameBuilder::Build(engine::World& world, int widthPx, int heightPx) {
  frame_.Clear();
  // Both sides become floats before the division: as integers, 540 / 960 would give an aspect of 0
  // instead of 0.5625.
  if (AddCamera(world, static_cast<float>(widthPx) / static_cast<float>(heightPx))) {
    AddMeshes(world);
    AddLines(world);
    AddTexts(world);
    AddParticles(world);
  }
  const engine::Screen& screen = engine::RenderSystem::Of(world).screen();
  // A 1080 x 1920 screen in a 540 x 960 picture gives 0.5 on both axes.
  AddUi(world, {static_cast<float>(widthPx) / static_cast<float>(screen.width),
                static_cast<float>(heightPx) / static_cast<float>(screen.height)});
  return frame_;
}

bool FrameBuilder::AddCamera(const engine::World& world, float aspect) {
  // Set before the camera is looked for, so that a frame without one still has its background.
  frame_.clearColor = kSkyColor;
  const engine::Camera* camera = engine::Camera::Current(world);
  if (camera == nullptr) return false;
  frame_.view = camera->ViewMatrix();
  frame_.projection = camera->ProjectionMatrix(aspect);
  frame_.cameraPos = camera->transform().position();
  return true;
}

void FrameBuilder::AddMeshes(engine::World& world) {
  world.ForEachComponent<engine::MeshRenderer>([&](engine::MeshRenderer& mesh) {
    if (!mesh.IsActiveAndEnabled()) return;
    const glm::mat4 model = mesh.transform().localToWorld();
    if (mesh.mesh() == engine::MeshShape::Character) {
      // With no animator on the object or above it, the character stands in Idle at time 0.
      const engine::Animator* animator = PosingAnimator(mesh.object());
      frame_.characters.push_back({model, mesh.DrawColor(),
                                   engine::StanceName(animator ? animator->currentStance() : engine::Stance::Idle),
                                   animator ? animator->stateTime() : 0.f});
      return;
    }
    const engine::Texture* texture = mesh.sharedMaterial()->mainTexture.get();
    // A floor under everything would only darken the whole shadow map's range.
    const bool castsShadow = mesh.mesh() != engine::MeshShape::Plane;
    frame_.meshes.push_back({KindOf(mesh.mesh()), model, mesh.DrawColor(), ImageOf(texture), castsShadow});
  });
}

void FrameBuilder::AddLines(engine::World& world) {
  size_t used = 0;
  world.ForEachComponent<engine::LineRenderer>([&](engine::LineRenderer& line) {
    if (!line.IsActiveAndEnabled() || line.positionCount() < 2) return;
    // `used` counts the buffers taken this frame: after a frame of 5 lines, one of 3 refills the
    // first 3 and leaves the other 2 for later. Growing the outer list moves the inner vectors but
    // not their points, so the lines already in the frame still point at valid data.
    if (used == linePoints_.size()) linePoints_.emplace_back();
    std::vector<glm::vec3>& points = linePoints_[used++];
    points.clear();
    for (int i = 0; i < line.positionCount(); ++i) points.push_back(line.WorldPosition(i));
    const engine::Texture* texture = line.sharedMaterial()->mainTexture.get();
    frame_.lines.push_back({points, line.width(), line.DrawColor(), ImageOf(texture)});
  });
}

void FrameBuilder::AddTexts(engine::World& world) {
  world.ForEachComponent<engine::Text3D>([&](engine::Text3D& text) {
    if (!text.IsActiveAndEnabled() || text.text().empty()) return;
    frame_.texts.push_back({text.text(), text.transform().localToWorld(), text.size(), text.color(), text.anchor()});
  });
}

void FrameBuilder::AddParticles(engine::World& world) {
  world.ForEachComponent<engine::ParticleEmitter>([&](engine::ParticleEmitter& emitter) {
    if (!emitter.IsActiveAndEnabled()) return;
    for (const engine::Particle& p : emitter.particles()) frame_.particles.push_back({p.position, p.size, p.colour});
  });
}

void FrameBuilder::AddUi(engine::World& world, glm::vec2 scale) {
  auto* ui = world.FindSystem<engine::UiSystem>();
  if (ui == nullptr) return;
  for (engine::UiRect* rect : ui->DrawOrder()) {
    engine::Object& object = rect->object();
    // The image goes first, so that a label on the same object lies over it.
    if (auto* image = object.GetComponent<engine::Image>(); image && image->enabled()) AddImage(*image, *rect, scale);
    if (auto* label = object.GetComponent<engine::TextLabel>(); label && label->enabled())
      AddLabel(*label, *rect, scale);
  }
}

void FrameBuilder::AddImage(engine::Image& image, const engine::UiRect& rect, glm::vec2 scale) {
  const engine::Rect r = rect.DrawRect();
  glm::vec4 color = image.DrawColor();
  const auto* button = image.object().GetComponent<engine::Button>();
  // Only the colour is darkened, 1.0 becoming 0.7; scaling the alpha too would make a pressed
  // button more transparent.
  if (button && button->enabled() && button->pressed()) color = glm::vec4(glm::vec3(color) * kPressedShade, color.a);
  frame_.ui.push_back(gl::UiQuad{r.x * scale.x, r.y * scale.y, r.width * scale.x, r.height * scale.y,
                                 rect.screenRotation(), color, ImageOf(image.texture().get())});
}

void FrameBuilder::AddLabel(const engine::TextLabel& label, const engine::UiRect& rect, glm::vec2 scale) {
  if (label.text().empty()) return;
  const engine::Rect r = rect.DrawRect();
  // The font follows the vertical scale alone: size 40 at a scale of 0.5 is drawn at 20 pixels.
  frame_.ui.push_back(gl::UiText{label.text(), r.x * scale.x, r.y * scale.y, r.width * scale.x, r.height * scale.y,
                                 label.fontSize() * scale.y, label.color(), label.alignment()});
}

}  // namespace app
