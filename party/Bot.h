#pragma once
// A game's computer opponent: only its decisions. It looks at its own device's screen (the objects
// and panels of the hidden device's scene, never the player's) and acts through that device's
// input. The shared part (joining the party by its code, accepting every replay, leaving with the
// player) is ComputerOpponent's; a game registers its bot in its scene builder with one line:
//   party::add_bot<MyGameBot>(scene);
#include <functional>
#include <memory>
#include <string>

#include "party/BotInput.h"
#include "platform/engine/Component.h"

namespace qb::platform {
class Device;
class Random;
class Scene;
}  // namespace qb::platform

namespace qb::party {

// How human the computer is. A first-time player should win some matches and lose some.
struct BotTuning {
  float reaction_min = 0.25f;  // seconds from seeing a chance to acting on it, at least
  float reaction_max = 0.6f;   // ... and at most
  float error_rate = 0.2f;     // in [0, 1]: the share of decisions that go wrong
};

class Bot {
 public:
  virtual ~Bot() = default;

  // Once a frame while the computer is in the party and nothing shared needs it (no replay
  // request to answer), before its device runs the frame. `dt`: seconds since the last call.
  virtual void decide(float dt) = 0;

  BotTuning tuning;

  // By ComputerOpponent, before the first decide().
  void attach(platform::Device& device, BotInput& hands);

 protected:
  platform::Device& device() const { return *device_; }
  platform::Scene* scene() const;
  // The device's random generator (seeded for each computer from the player's).
  platform::Random& random() const;
  BotInput& hands() const { return *hands_; }

  // A reaction delay drawn from the tuning, in seconds.
  float reaction() const;
  // True for the tuning's share of calls: this decision goes wrong.
  bool mistake() const;
  // A normally distributed value (Box-Muller on the device's generator).
  float normal(float mean, float spread) const;
  // The active object of that name on the computer's screen, or null.
  platform::GameObject* visible(const std::string& name) const { return hands_->visible(name); }

 private:
  platform::Device* device_ = nullptr;
  BotInput* hands_ = nullptr;
};

// Where a scene says which bot plays it: found by the computer's device in its own copy of the
// scene. Has no behaviour of its own.
class BotSeat : public platform::Component {
 public:
  std::function<std::unique_ptr<Bot>()> make;
};

// Registers the scene's bot: one line in a game's scene builder.
platform::GameObject& add_bot_seat(platform::Scene& scene, std::function<std::unique_ptr<Bot>()> make);
template <class B>
platform::GameObject& add_bot(platform::Scene& scene) {
  return add_bot_seat(scene, [] { return std::make_unique<B>(); });
}

}  // namespace qb::party
