#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class AudioSource;
class Collider;
class MeshRenderer;
}  // namespace qb::platform

namespace qb::games::coins {

// A coin on the disc: spins, and when the ball rolls through it hides for 3 to 7 whole seconds.
class Coin_GetTheCoins : public platform::Component {
 public:
  float RotationSpeed = 90.0f;  // degrees per second about the coin's own z axis
  platform::Ref<platform::MeshRenderer> rend;
  platform::Ref<platform::Collider> col;
  platform::Ref<platform::AudioSource> ac;
  std::string CoinCollectSound = "coin";
  float randSpeed = 0.0f;  // extra spin, degrees per frame: -1 or -2

  void start() override;
  void update() override;
  void CollectCoin();
  // On the disc at once, whatever is left of a wait to come back (a new match).
  void put_back();
  // Shown and touchable (not waiting to come back).
  bool collectable() const { return !away_; }

 private:
  void come_back();
  bool away_ = false;
};

}  // namespace qb::games::coins
