/*
 * Lays rings along a random walk that moves right and stays within a height band. Both generators
 * remove their previous rings, place one at each point of course() and mark the last. Alone, the
 * rings are local objects and isLastRing is set directly; online, they are created and destroyed
 * through the network service, and the mark is sent as the LasRing RPC.
 */
#include "games/tap_bird/RingsGenerator_TapBird.h"

#include <algorithm>

#include "games/tap_bird/Ring_TapBird.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"

namespace qb::games::tap_bird {

void RingsGenerator_TapBird::awake() {
  register_instance(this);
}

float RingsGenerator_TapBird::next_height(float previous, float step, float low, float high) {
  float y = previous + step;
  // In a band from 0 to 4, a step of 2 from 3 would reach 5, so the ring goes to 1. The clamp
  // below catches a step too large for both directions.
  if (y > high || y < low) y = previous - step;  // the walk turns back at the band's edge
  return std::clamp(y, low, high);
}

std::vector<platform::Vec3> RingsGenerator_TapBird::course() {
  std::vector<platform::Vec3> out;
  platform::Vec3 at = StartingPosition;
  // At least one point is produced even for a count of 0, because both generators call back() on
  // their list, which must not be empty.
  for (int i = 0; i < std::max(1, NumberofRings); ++i) {
    at.x += X_Spaceing + 1.0f;
    at.y = next_height(at.y, device().random().range(Pisitioning_Ymin, Pisitioning_Ymax), LowestRingY,
                       HighestRingY);
    out.push_back(at);
  }
  return out;
}

void RingsGenerator_TapBird::GenerateRings_SP() {
  for (auto& r : SP_Rings) {
    if (auto* o = r.get()) device().destroy(*o);
  }
  SP_Rings.clear();
  for (const platform::Vec3& at : course()) {
    platform::GameObject* ring = device().instantiate(RingPrefab_SP, at);
    if (!ring) {
      log().error("Tap bird: no ring template '{}'", RingPrefab_SP.name);
      return;
    }
    SP_Rings.push_back(ring->ref());
  }
  if (auto* last = SP_Rings.back().get()) {
    if (auto* r = last->get_component<Ring_TapBird>()) r->isLastRing = true;
  }
}

void RingsGenerator_TapBird::GenerateRings_MP() {
  auto* n = device().subsystem<platform::NetworkService>();
  if (!n) return;
  for (auto& r : MP_Rings) {
    if (auto* o = r.get()) n->destroy(*o);
  }
  MP_Rings.clear();
  for (const platform::Vec3& at : course()) {
    platform::GameObject* ring = n->instantiate(RingPrefab_MP.name, at, platform::Quat{1, 0, 0, 0});
    if (!ring) {
      log().error("Tap bird: no ring template '{}'", RingPrefab_MP.name);
      return;
    }
    MP_Rings.push_back(ring->ref());
  }
  if (auto* last = MP_Rings.back().get()) {
    if (auto* v = last->get_component<platform::NetworkView>()) v->rpc("LasRing", platform::RpcTarget::All);
  }
}

}  // namespace qb::games::tap_bird
