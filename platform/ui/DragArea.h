#pragma once
#include <string>

#include "platform/engine/Math.h"
#include "platform/input/Registration.h"
#include "platform/ui/Selectable.h"

namespace qb::platform {

// An invisible on-screen area that turns sideways (or up and down) drags into an axis: the
// travel of a press that began inside it counts, even after the pointer leaves it, and nothing
// else does. While enabled it is registered with Input under its name; games read it with
// Input::drag_axis(name, "Mouse X"), which is 0 while the area is hidden.
class DragArea : public Selectable {
 public:
  std::string control_name;  // the name it registers under; empty = the object's name

  const std::string& registered_name() const;

  void on_enable() override;
  void on_disable() override;

 protected:
  void pointer_down(Vec2 screen) override { last_ = screen; }
  void pointer_drag(Vec2 screen) override { moved(screen); }
  void pointer_up(Vec2 screen, bool) override { moved(screen); }

 private:
  void moved(Vec2 screen);

  Vec2 last_{0.0f};
  Registration registration_;
};

}  // namespace qb::platform
