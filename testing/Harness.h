#pragma once
// Two (or more) devices in one process on one virtual clock, with the relay core running in-process
// between them. Frames are stepped in lockstep; every run is deterministic.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Device.h"
#include "platform/net/InProcessRelay.h"

namespace qb::party {
class ComputerOpponent;
}

namespace qb::testing {

struct HarnessOptions {
  int devices = 2;                      // device 0 is "master", 1 "friend", then "device2", ...
  double one_way_delay = 0.0;           // seconds, both directions
  double unreliable_loss = 0.0;         // probability for position updates
  std::uint64_t seed = 42;              // each device gets seed + its index
  float frame_seconds = 1.0f / 60.0f;   // virtual time per frame
  std::string log_level = "info";  // info lines are kept for tests to read
  // Registers scenes and templates on each device before its first scene loads.
  std::function<void(platform::Device&)> setup;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();

  platform::Device& device(int index) { return *devices_.at(static_cast<size_t>(index)); }
  platform::Device& master() { return device(0); }
  platform::Device& friend_device() { return device(1); }
  platform::InProcessRelay& relay() { return relay_; }
  platform::VirtualClock& clock() { return clock_; }
  int size() const { return static_cast<int>(devices_.size()); }

  // Loads `build_index` on every device at once.
  void load_scene(int build_index);
  // Advances the clock one frame and runs that frame on every device in order.
  void step(int frames = 1);
  void run_for(double seconds);
  // Steps until `condition` holds; false if it does not within `timeout` virtual seconds.
  bool run_until(const std::function<bool()>& condition, double timeout = 10.0);
  // The device's connection dies silently (no goodbye); the relay notices after its peer timeout.
  void kill_connection(int index);

  // Lets the device play against the computer: installs its computer opponent, whose hidden
  // device reaches this harness's relay on its clock, with the same setup. Call before the first
  // scene loads. For one player and the computer: `devices = 1`, then add_computer(0).
  party::ComputerOpponent& add_computer(int index = 0);
  // The computer's hidden device while it plays against device `index`, else null.
  platform::Device* computer(int index = 0);

 private:
  HarnessOptions options_;
  platform::VirtualClock clock_;
  platform::InProcessRelay relay_;
  std::vector<std::unique_ptr<platform::Device>> devices_;
};

// Options for a game's own tests: on every device a placeholder hub at build index 0, then the
// game's scenes. Frames of 1/30 s unless asked (physics keeps its own fixed step).
HarnessOptions game_options(std::function<void(platform::SceneRegistry&)> register_scenes,
                            float frame_seconds = 1.0f / 30.0f);
// Names the players "Ann", "Bob" (the devices past the second keep the default), loads the game's
// scene on every device and runs its first frame.
void open_game(Harness& h, int build_index);

}  // namespace qb::testing
