#pragma once
// One whole match of a game between a scripted player and the computer, in one process: the
// player's device and the computer's hidden device on the harness's in-process relay and virtual
// clock. The player goes online, presses "Play vs computer" and plays through its own device's
// input with a Bot of its own. Each seed plays differently and the same again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "party/Bot.h"

namespace qb::platform {
class Device;
}

namespace qb::testing {

// From the player's side.
enum class Outcome { None, Win, Lose, Draw };
const char* outcome_name(Outcome o);

struct VsComputerMatch {
  int scene = 0;                                        // the game's build index
  std::uint64_t seed = 1;                               // the harness seed (both devices follow from it)
  std::function<void(platform::Device&)> setup;         // registers the scenes on each device
  std::function<std::unique_ptr<party::Bot>()> player;  // the scripted player's decisions
  double timeout = 120.0;                               // virtual seconds for the whole match
  float frame_seconds = 1.0f / 60.0f;  // virtual time per frame (tests: longer, fewer frames)
};

struct VsComputerResult {
  Outcome outcome = Outcome::None;
  std::string why;       // why there is no outcome, when there is none
  double seconds = 0.0;  // virtual seconds from the scene's start to the result
  long long frames = 0;
};

// The simple scripted player of these matches: the game's own bot with a steady, middling tuning
// of its own, whatever the computer's tuning is.
inline constexpr party::BotTuning kScriptedPlayer{0.3f, 0.7f, 0.25f};
template <class B>
std::unique_ptr<party::Bot> scripted_player() {
  auto b = std::make_unique<B>();
  b->tuning = kScriptedPlayer;
  return b;
}

// Plays until the player's device shows a result (win, lose or draw panel or dialog).
VsComputerResult play_match_vs_computer(const VsComputerMatch& match);

}  // namespace qb::testing
