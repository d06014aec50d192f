#pragma once
#include "platform/engine/Component.h"

namespace qb::games::coins {

// The ball: collects the coins it rolls through. Each ball is handled once by the ground, however
// many colliders it has.
class BallGetTheCoins : public platform::Component {
 public:
  void on_trigger_enter(const platform::Collision& other) override;
  // True once the ground has taken this ball (it costs its point once).
  bool fallen = false;
};

}  // namespace qb::games::coins
