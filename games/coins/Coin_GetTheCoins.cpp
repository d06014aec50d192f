/*
 * Runs a coin's cycle of spinning, being collected and coming back. Collecting hides the picture
 * and switches off the collider but leaves the object active, so its timer can restore both. away_
 * guards the cycle, so a second touch during the wait has no effect.
 */
#include "games/coins/Coin_GetTheCoins.h"

#include "platform/audio/AudioSource.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/physics3d/Collider.h"
#include "platform/render/model/MeshRenderer.h"

namespace qb::games::coins {

void Coin_GetTheCoins::start() {
  if (auto* r = game_object().get_component<platform::MeshRenderer>()) rend = r->ref<platform::MeshRenderer>();
  if (auto* c = game_object().get_component<platform::Collider>()) col = c->ref<platform::Collider>();
  if (auto* a = game_object().get_component<platform::AudioSource>()) ac = a->ref<platform::AudioSource>();
  // An integer range of -1 up to (not including) -3: -1 or -2.
  randSpeed = static_cast<float>(device().random().range(-1, -3));
}

void Coin_GetTheCoins::update() {
  // At 60 frames a second the timed part is 90 / 60 = 1.5 degrees, so the coin turns 0.5 degrees a
  // frame with randSpeed -1 and -0.5 with -2.
  const float degrees = randSpeed + device().time().delta_time * RotationSpeed;
  transform().set_local_rotation(transform().local_rotation() * platform::quat_from_z_deg(degrees));
}

void Coin_GetTheCoins::CollectCoin() {
  if (away_) return;
  away_ = true;
  if (auto* r = rend.get()) r->set_enabled(false);
  if (auto* c = col.get()) c->set_enabled(false);
  if (auto* a = ac.get()) a->play_one_shot(CoinCollectSound);
  const int seconds = device().random().range(3, 8);
  invoke("ComeBack", static_cast<float>(seconds), [this] { come_back(); });
}

void Coin_GetTheCoins::put_back() {
  // Without this, a wait from the last match could end early a wait begun in the new one.
  cancel_invoke("ComeBack");
  come_back();
}

void Coin_GetTheCoins::come_back() {
  away_ = false;
  if (auto* r = rend.get()) r->set_enabled(true);
  if (auto* c = col.get()) c->set_enabled(true);
}

}  // namespace qb::games::coins
