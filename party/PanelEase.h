#pragma once
#include "platform/engine/Component.h"

namespace qb::party {

// Eases a shared panel in each time it shows: its subtree fades in from clear and grows from a
// little smaller to its size (about its pivot) over `seconds`, on the device's tweens. Only the
// look moves: the panel is shown, hit and laid out as usual from its first frame, and it hides at
// once.
class PanelEase : public platform::Component {
 public:
  float seconds = 0.15f;     // how long the ease takes
  float from_scale = 0.94f;  // the size it starts at, relative

  void on_enable() override;
};

}  // namespace qb::party
