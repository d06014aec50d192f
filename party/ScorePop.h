#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace qb::party {

// A short pop of the text on its object when what it says changes (a score on a HUD card, the
// countdown's number): it swells to `swell` and settles back over `seconds`, on the device's
// tweens. Only the look moves; the first text it sees, and any change while it is hidden, do not
// pop.
class ScorePop : public platform::Component {
 public:
  float swell = 1.18f;   // relative size at the top of the pop
  float seconds = 0.2f;  // up and back

  void on_enable() override;
  void update() override;

 private:
  void pop();
  std::string last_;
  bool seen_ = false;
};

}  // namespace qb::party
