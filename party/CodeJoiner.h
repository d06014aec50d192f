#pragma once
// Joins a party by its code through a device's own menus, as a friend does by hand: the online
// button, "Join with a code", the code typed into the field, Join. Used by the computer opponent
// and by the app's --join. Waits while a panel (the nickname panel) covers the buttons.
#include <string>

namespace qb::platform {
class Device;
}

namespace qb::party {

class BotInput;

class CodeJoiner {
 public:
  enum class Result {
    Working,  // on the way
    Joined,   // in the party of that code
    Failed,   // refused or lost; see why()
  };

  // `hands` feeds the device's input (its gestures run as the device's frames go by).
  CodeJoiner(platform::Device& device, BotInput& hands, std::string code);

  // Looks at the device's screen and queues the next gesture; once a frame, before the frame.
  Result tick();
  const std::string& why() const { return why_; }
  const std::string& code() const { return code_; }

 private:
  enum class Phase { GoingOnline, OpeningJoin, Joining, Done };
  Result fail(std::string why);

  platform::Device* device_;
  BotInput* hands_;
  std::string code_;
  Phase phase_ = Phase::GoingOnline;
  bool pressed_online_ = false;
  bool seen_connected_ = false;
  int frames_online_ = 0;  // frames since the online button was pressed
  std::string why_;
};

}  // namespace qb::party
