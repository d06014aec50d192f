/*
 * Moves a ring of child sprites along paths computed directly from time. emit() makes or reuses
 * the children, derives each start velocity from the sprite's index and resets the age; update()
 * advances the age and either calls place() or ends the burst. place() works out position, size
 * and alpha from the age alone, so no error builds up between frames. particles_, renderers_ and
 * velocity_ run in parallel: index i is the same sprite in all three.
 */
#include "platform/fx/SpriteBurst.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::platform {
namespace {

// The fractional parts of multiples of the golden ratio: well spread in [0, 1) without repeats.
float spread(int i) {
  const double v = static_cast<double>(i) * 0.6180339887498949;
  return static_cast<float>(v - std::floor(v));
}

}  // namespace

void SpriteBurst::start() {
  assert(count >= 1 && lifetime > 0.0f && "a burst has sprites and a lifetime");
  emit();
}

void SpriteBurst::emit() {
  age_ = 0.0f;
  const auto n = static_cast<size_t>(std::max(count, 1));
  // Children are rebuilt only when the count changes, so a looping burst reuses them.
  if (particles_.size() != n) {
    for (const Ref<GameObject>& p : particles_) {
      if (GameObject* o = p.get()) device().destroy_immediate(*o);
    }
    particles_.clear();
    renderers_.clear();
    for (size_t i = 0; i < n; ++i) {
      GameObject& o = scene().create_object(game_object().name() + " sprite", &game_object());
      renderers_.push_back(o.add_component<SpriteRenderer>().ref<SpriteRenderer>());
      particles_.push_back(o.ref());
    }
  }
  for (const Ref<SpriteRenderer>& r : renderers_) {
    if (SpriteRenderer* sr = r.get()) {
      sr->sprite = sprite;
      sr->sorting_order = sorting_order;
    }
  }
  velocity_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Each sprite is shifted by less than half its slot, so none overtakes the next: for n = 8, i
    // = 1 gives (1 + 0.5 x 0.618) / 8 of a turn, about 59 degrees.
    const float angle = 2.0f * std::numbers::pi_v<float> *
                        (static_cast<float>(i) + 0.5f * spread(static_cast<int>(i))) / static_cast<float>(n);
    const float speed = speed_min + (speed_max - speed_min) * spread(static_cast<int>(i) + 1);
    velocity_[i] = Vec2{std::cos(angle), std::sin(angle)} * speed;
  }
  place();
}

void SpriteBurst::update() {
  if (done_) return;
  age_ += device().time().delta_time;
  if (age_ >= lifetime) {
    if (loop) {
      // The age restarts at 0, so time past the lifetime is dropped, not carried into the next
      // burst.
      emit();
      return;
    }
    done_ = true;
    for (const Ref<GameObject>& p : particles_) {
      if (GameObject* o = p.get()) o->set_active(false);
    }
    if (destroy_when_done) device().destroy(game_object());
    return;
  }
  place();
}

void SpriteBurst::place() {
  const float t = std::min(age_, lifetime);
  const float k = t / lifetime;
  // Distance under drag: the integral of v / (1 + drag t).
  const float travel = drag > 0.0f ? std::log1p(drag * t) / drag : t;
  // Drag does not slow the fall; it acts on the outward travel only.
  const Vec2 fall = 0.5f * gravity * t * t;
  const float side = size * (1.0f + (end_size - 1.0f) * k);
  Color c = color;
  c.a = color.a * (1.0f - k);
  for (size_t i = 0; i < particles_.size(); ++i) {
    GameObject* o = particles_[i].get();
    if (!o) continue;
    const Vec2 at = velocity_[i] * travel + fall;
    o->transform().set_local_position({at.x, at.y, 0.0f});
    if (SpriteRenderer* r = renderers_[i].get()) {
      r->color = c;
      r->size = Vec2{side};
    }
  }
}

}  // namespace qb::platform
