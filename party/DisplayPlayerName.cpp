#include "party/DisplayPlayerName.h"

#include <algorithm>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace qb::party {

void DisplayPlayerName::follow(platform::GameObject& target) {
  Target = target.ref();
  if (!rect) start();
  game_object().set_active(true);
}

void DisplayPlayerName::start() {
  if (auto* r = game_object().get_component<platform::RectTransform>()) rect = r->ref<platform::RectTransform>();
  if (fade.get()) return;
  auto* group = game_object().get_component<platform::CanvasGroup>();
  if (!group) {
    group = &game_object().add_component<platform::CanvasGroup>();
    group->blocks_raycasts = false;
  }
  fade = group->ref<platform::CanvasGroup>();
}

void DisplayPlayerName::update() {
  platform::GameObject* target = Target.get();
  platform::RectTransform* r = rect.get();
  const platform::Camera* camera = platform::Camera::main(device());
  if (!target || !r || !camera) return;
  const platform::Vec3 screen = camera->world_to_screen_point(target->transform().position());
  if (screen.z <= 0.0f) return;  // behind the camera: no point on screen to follow
  // Hang the label's pivot from its parent's top-left corner, so the anchored position is the
  // screen point relative to the parent.
  const platform::Rect parent = r->parent_rect();
  r->anchor_min = platform::Vec2{0.0f};
  r->anchor_max = platform::Vec2{0.0f};
  platform::Vec2 at = platform::Vec2{screen.x, screen.y} + Offset - parent.position();
  // A label that would leave the screen at the top or bottom fades out (its target is above or
  // below the view); kept at that edge, whole, it comes back in place. Beside the view it slides
  // along the edge and stays shown.
  const platform::Vec2 size = r->size_delta;
  const bool fits = at.y >= r->pivot.y * size.y && at.y <= parent.h - (1.0f - r->pivot.y) * size.y;
  const platform::Vec2 lo = r->pivot * size + platform::Vec2{0.0f, TopInset};
  const platform::Vec2 hi = parent.size() - (platform::Vec2{1.0f} - r->pivot) * size;
  if (hi.x >= lo.x) at.x = std::clamp(at.x, lo.x, hi.x);
  if (hi.y >= lo.y) at.y = std::clamp(at.y, lo.y, hi.y);
  r->anchored_position = at;
  if (platform::CanvasGroup* group = fade.get()) group->alpha = fits ? 1.0f : 0.0f;
}

}  // namespace qb::party
