#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace qb::games::coins {

// The ground under the disc: a fallen ball costs its player a point and a new ball follows.
class Ground_GetTheCoins : public platform::Component {
 public:
  std::string FoulSFX = "foul";

  void on_trigger_enter(const platform::Collision& other) override;
};

}  // namespace qb::games::coins
