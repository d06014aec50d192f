#pragma once
#include "platform/engine/Component.h"
#include "platform/ui/Placement.h"

namespace qb::platform {

// Puts its element at one of two placements by the shape of the screen (wider than tall:
// landscape), from its start and again each frame, so a turn of the screen moves it the frame
// after. For plain elements; a LayoutGroup has the same choice built in (LayoutGroup::oriented).
class OrientedPlacement : public Component {
 public:
  Placement portrait;
  Placement landscape;

  void start() override { apply(); }
  void update() override { apply(); }

 private:
  void apply();
};

}  // namespace qb::platform
