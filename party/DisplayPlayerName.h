#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
}  // namespace qb::platform

namespace qb::party {

// A floating name label: each frame its pivot is put on the screen point of `Target` (through the
// main camera) moved by `Offset`, slid sideways as far as it takes to keep the label inside its
// parent. Without a live target the label stays where it is; so does it
// while the target is behind a perspective camera. While the label would reach past its parent's
// top or bottom edge (the target has left the screen) it is faded out, and back when it fits.
class DisplayPlayerName : public platform::Component {
 public:
  platform::Ref<platform::GameObject> Target;  // set by the actor that owns the label
  platform::Ref<platform::Text> NameText;      // the actor writes the nickname here
  platform::Ref<platform::RectTransform> rect;  // the label's own rect, taken at start
  platform::Vec2 Offset{0.0f};                  // reference units, y down (negative: above)
  float TopInset = 0.0f;  // reference units at the top of the parent the label keeps clear of (the HUD)
  platform::Ref<platform::CanvasGroup> fade;    // the label's own group, added at start

  // Follows `target` from now on and shows the label (the rig builds the labels hidden).
  void follow(platform::GameObject& target);

  void start() override;
  void update() override;
};

}  // namespace qb::party
