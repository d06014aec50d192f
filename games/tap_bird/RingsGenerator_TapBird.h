#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::tap_bird {

using platform::Ref;

// Lays out the ring course: NumberofRings rings, each X_Spaceing + 1 to the right of the one
// before and a random step between Pisitioning_Ymin and Pisitioning_Ymax above or below it.
class RingsGenerator_TapBird : public platform::Component {
 public:
  int NumberofRings = 1;
  float X_Spaceing = 0.0f;
  float Pisitioning_Ymax = 0.0f;
  float Pisitioning_Ymin = 0.0f;
  platform::Template RingPrefab_SP;
  platform::Template RingPrefab_MP;
  std::vector<Ref<platform::GameObject>> SP_Rings;
  std::vector<Ref<platform::GameObject>> MP_Rings;
  platform::Vec3 StartingPosition{0.0f};
  // The band the rings keep to (world y): a step that would leave it goes the other way, so the
  // walk never takes a ring into the ground or under the score cards.
  float LowestRingY = -1e6f;
  float HighestRingY = 1e6f;

  void awake() override;

  void GenerateRings_SP();
  void GenerateRings_MP();

  // The height after `previous` for a step `step`, kept inside [low, high].
  static float next_height(float previous, float step, float low, float high);

 private:
  std::vector<platform::Vec3> course();
};

}  // namespace qb::games::tap_bird
