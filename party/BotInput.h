#pragma once
// The computer's hands: gestures fed into one device's own input, the way a finger or a keyboard
// would feed them. One gesture at a time, each spread over the frames a person needs (a press goes
// down in one frame and up in the next). Nothing here touches a game object directly.
#include <deque>
#include <functional>
#include <string>

#include "platform/engine/Math.h"

namespace qb::platform {
class Device;
class GameObject;
class Input;
}  // namespace qb::platform

namespace qb::party {

class BotInput {
 public:
  explicit BotInput(platform::Device& device) : device_(&device) {}

  // --- gestures (queued; false when the target is not there to use right now) -----------------
  // Presses and releases at the centre of the active, interactable button of that name.
  bool press(const std::string& button);
  // Taps the active text field of that name to focus it, clears it and types `text`.
  bool type(const std::string& field, const std::string& text);
  // Down and up at a screen point (reference units, 720 x 1280 portrait).
  void tap(platform::Vec2 screen);
  // Down at `from`, moved along the line every frame for `seconds`, up at `to`.
  void drag(platform::Vec2 from, platform::Vec2 to, float seconds);
  // Holds a key (lower-case name, "space", "left") for `seconds`; 0 is one frame.
  void key(const std::string& name, float seconds = 0.0f);
  // Holds the on-screen joystick of that name at `value` (each axis in [-1, 1], y up).
  void joystick(const std::string& name, platform::Vec2 value, float seconds);

  // Where a world point shows on the device's screen through its main camera; false when there
  // is no camera or the point is behind it.
  bool screen_point(platform::Vec3 world, platform::Vec2& screen) const;
  // The active object of that name in the device's scene, or null.
  platform::GameObject* visible(const std::string& name) const;

  // A gesture is under way or waiting.
  bool busy() const { return !steps_.empty(); }
  void cancel();

  // Feeds this frame's part of the current gesture; called once before each frame of the device.
  void feed();

 private:
  // One frame of a gesture: feeds the input, returns true when the gesture needs no more frames.
  using Step = std::function<bool(platform::Input&, double now)>;
  void then(Step step) { steps_.push_back(std::move(step)); }
  bool centre_of(const std::string& name, platform::Vec2& centre, bool field) const;

  platform::Device* device_;
  std::deque<Step> steps_;
  double step_started_ = -1.0;  // device time when the current step first ran
};

}  // namespace qb::party
