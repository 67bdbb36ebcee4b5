/*
 * Moves a line's two ends with two transforms and swaps its material's texture on a timer.
 * Validate rejects a bad set-up, then Start caches the line and resolves the texture names, and
 * Update works from those cached values. Start has to run before Update, which does nothing while
 * _lr is empty.
 */
#include "game/gameplay/line_renderer_animator.hpp"

#include "engine/core/world.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/registry.hpp"

namespace Gameplay {

void LineRendererAnimator::Bind(engine::Registry& r) {
  r.Type<LineRendererAnimator>()
      .Field("animateMaterial", &LineRendererAnimator::animateMaterial)
      .Field("textures", &LineRendererAnimator::textures)
      .Field("speed", &LineRendererAnimator::speed)
      .Required("startPoint", &LineRendererAnimator::startPoint)
      .Required("endPoint", &LineRendererAnimator::endPoint);
}

void LineRendererAnimator::Validate() const {
  if (!GetComponent<engine::LineRenderer>()) throw engine::FieldError("_lr: the object has no LineRenderer");
  if (animateMaterial && textures.empty()) throw engine::FieldError("textures: empty while animateMaterial is set");
  engine::RenderSystem* render = world().FindSystem<engine::RenderSystem>();
  // Without a render system the names cannot be looked up, so only the two checks above apply.
  if (!render) return;
  for (size_t i = 0; i < textures.size(); ++i) {
    try {
      // Called only for its exception, which is rethrown with the index of the bad entry, such as
      // textures[2].
      render->textures().Get(textures[i]);
    } catch (const engine::SceneError& e) {
      throw engine::FieldError("textures[" + std::to_string(i) + "]: " + e.what());
    }
  }
}

void LineRendererAnimator::Start() {
  _lr = GetComponent<engine::LineRenderer>();
  // Emptied first, so that a repeated Start does not append the frames a second time.
  _frames.clear();
  engine::TextureLibrary& library = engine::RenderSystem::Of(world()).textures();
  for (const std::string& name : textures) _frames.push_back(library.Get(name));
}

void LineRendererAnimator::Update() {
  engine::LineRenderer* line = _lr.Get();
  if (!line) return;
  if (animateMaterial) {
    timer += world().time().deltaTime;
    // With speed 0.25 and updates 0.1 s apart, the timer passes the limit at 0.3 on the third
    // update; NextTexture resets it to 0, so the extra 0.05 is dropped.
    if (timer > speed) NextTexture();
  }
  // Local positions: the two ends and the line share one parent space.
  if (const engine::Transform* start = startPoint.Get()) line->SetPosition(0, start->localPosition());
  if (const engine::Transform* end = endPoint.Get()) line->SetPosition(1, end->localPosition());
}

// The first change shows frame 1; frame 0 comes back only after a wrap.
void LineRendererAnimator::NextTexture() {
  if (++frame >= static_cast<int>(_frames.size())) frame = 0;
  _lr->sharedMaterial()->mainTexture = _frames[frame];
  timer = 0.f;
}

}  // namespace Gameplay
