/*
 * Turns touches into button presses and clicks, and keeps the back-to-front order that hit tests
 * walk in reverse. A touch that begins is hit-tested, sent to the object's components, then
 * recorded against a button under its finger; the touch's end looks that record up and clicks only
 * if it lands on the same button. The draw order is rebuilt from the scene on each request, so it
 * reflects the current hierarchy and layers.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>

#include "engine/input/input_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text_label.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

namespace {

void SendPointerDown(Object& object) {
  // By index: a handler may add components.
  for (size_t i = 0; i < object.components().size(); ++i) {
    Component& c = *object.components()[i];
    // Checked just before each call, because an earlier handler may have disabled or destroyed
    // this component.
    if (c.IsActiveAndEnabled() && !c.IsDestroyed()) c.OnPointerDown();
  }
}

// The button a press on `object` belongs to: its own, or the nearest ancestor's.
Button* ButtonFor(Object& object) {
  // A disabled button does not end the climb; an active one further up still takes the press.
  for (Object* o = &object; o; o = o->parent())
    if (Button* b = o->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b;
  return nullptr;
}

template <class T>
bool HasEnabled(const Object& o) {
  const T* c = o.GetComponent<T>();
  return c && c->enabled();
}

bool TakesPresses(const UiRect& rect) {
  const Object& o = rect.object();
  return rect.raycastTarget() && (HasEnabled<Image>(o) || HasEnabled<TextLabel>(o) || HasEnabled<Button>(o));
}

}  // namespace

void UiSystem::Step(float) {
  for (const Touch& t : input_.touches()) {
    switch (t.phase) {
      case TouchPhase::Began:
        PointerDown(t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
        PointerUp(t.fingerId, t.position, true);
        break;
      case TouchPhase::Canceled:
        PointerUp(t.fingerId, t.position, false);
        break;
      default:
        break;
    }
  }
}

void UiSystem::PointerDown(int fingerId, Vec2 point) {
  Object* hit = HitTest(point);
  if (!hit) return;
  SendPointerDown(*hit);
  Button* button = ButtonFor(*hit);  // after the handlers, which may have hidden it
  if (!button) return;
  button->SetPressed(true);
  presses_.push_back({fingerId, button});
}

void UiSystem::PointerUp(int fingerId, Vec2 point, bool clicks) {
  auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.fingerId == fingerId; });
  // A finger that went down on no button has no record, so its release does nothing.
  if (press == presses_.end()) return;
  Button* button = press->button.Get();
  // The record goes before any button code runs, so a click that unloads the scene and clears the
  // presses leaves no stale iterator in use.
  presses_.erase(press);
  if (!button) return;
  button->SetPressed(false);
  Object* hit = clicks ? HitTest(point) : nullptr;
  // Compares buttons, not objects: pressing a button's label and releasing on its image still
  // clicks.
  if (hit && ButtonFor(*hit) == button) button->Click();
}

bool UiSystem::Click(Object& target) {
  if (!target.activeInHierarchy() || target.IsDestroyed()) return false;
  SendPointerDown(target);
  // The button is looked up after the handlers have run, and the result stays true even when there
  // is none.
  if (Button* button = ButtonFor(target)) button->Click();
  return true;
}

Object* UiSystem::HitTest(Vec2 screenPoint) {
  const std::vector<UiRect*>& order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (TakesPresses(**it) && (*it)->Contains(screenPoint)) return &(*it)->object();
  return nullptr;
}

const std::vector<UiRect*>& UiSystem::DrawOrder() {
  // The same vectors are refilled each time, so a later call or hit test overwrites the list a
  // caller still holds.
  drawOrder_.clear();
  drawLayers_.clear();
  for (const auto& o : world_.objects())
    if (o->parent() == nullptr) CollectDrawn(*o, 0);
  // Insertion sort: stable, allocation-free, and linear when (as usual) all share a layer.
  for (size_t i = 1; i < drawOrder_.size(); ++i)
    for (size_t j = i; j > 0 && drawLayers_[j - 1] > drawLayers_[j]; --j) {
      // Both arrays swap together to keep each rect beside its layer. Layers 0, 5, 0 become 0, 0,
      // 5, with the two zeros still in scene order.
      std::swap(drawOrder_[j - 1], drawOrder_[j]);
      std::swap(drawLayers_[j - 1], drawLayers_[j]);
    }
  return drawOrder_;
}

// A layer counts from the parent's, so that a raised panel raises its contents with it.
void UiSystem::CollectDrawn(Object& object, int parentLayer) {
  if (!object.activeInHierarchy() || object.IsDestroyed()) return;
  // An object without an enabled rect passes its parent's layer on unchanged: under a panel on
  // layer 10, a rect on layer 2 below such an object gets 12.
  int layer = parentLayer;
  if (UiRect* rect = object.GetComponent<UiRect>(); rect && rect->enabled()) {
    layer += rect->layer();
    drawOrder_.push_back(rect);
    drawLayers_.push_back(layer);
  }
  for (Transform* child : object.transform().children()) CollectDrawn(child->object(), layer);
}

}  // namespace engine
