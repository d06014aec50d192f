#include "games/monster_road/Ball_MonsterRoad.h"

#include "games/monster_road/BallsSpawner_MonsterRoad.h"
#include "games/monster_road/GameManagerMonsterRoad.h"
#include "games/monster_road/PlayerMonsterRoad.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics3d/Rigidbody.h"

namespace qb::games::monster_road {

namespace {
constexpr float kRadius = 0.5f;  // the ball's size in world units, for its spin
}

void Ball_MonsterRoad::start() {
  if (auto* s = instance<BallsSpawner_MonsterRoad>()) s->count_seen();
  // The ball ends on this device after its lifetime (the owner's end also lets the relay forget it).
  device().destroy(game_object(), kLifetime);
}

void Ball_MonsterRoad::update() {
  if (auto* g = instance<GameManagerMonsterRoad>()) speed = g->MonsterRoadSpeed;
  // The look rolls toward the monsters; the body below only slides.
  const auto& children = transform().children();
  if (!children.empty()) {
    platform::Transform& look = *children.front();
    const float degrees = -speed / kRadius * device().time().delta_time * platform::kRad2Deg;
    look.set_local_rotation(platform::quat_from_euler_deg({degrees, 0.0f, 0.0f}) * look.local_rotation());
  }
}

void Ball_MonsterRoad::fixed_update() {
  auto* body = game_object().get_component<platform::Rigidbody>();
  const platform::Vec3 step{0.0f, 0.0f, -speed * device().time().delta_time};
  if (body) {
    body->move_position(transform().position() + step);
  } else {
    transform().translate(step);
  }
}

void Ball_MonsterRoad::on_trigger_enter(const platform::Collision& collision) {
  if (caught_) return;
  platform::GameObject* other = collision.other.get();
  PlayerMonsterRoad* monster = other ? other->get_component<PlayerMonsterRoad>() : nullptr;
  if (!monster) return;  // the road, another ball: it rolls on
  caught_ = true;
  if (monster->CurrentColor == ColorID) {
    monster->AddScore();
  } else {
    monster->DeductScore();
  }
  device().destroy(game_object());
}

}  // namespace qb::games::monster_road
