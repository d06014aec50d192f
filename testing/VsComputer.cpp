/*
 * Runs one match on a single-device harness with a computer added, and reports how it ended. After
 * the menus bring the computer in, each pass of the loop checks the panels, lets the bot decide if
 * its input is idle, feeds that input and steps a frame. It ends on a visible result or when
 * virtual time runs out.
 */
#include "testing/VsComputer.h"

#include "party/Bot.h"
#include "party/BotInput.h"
#include "party/ComputerOpponent.h"
#include "platform/engine/Device.h"
#include "platform/engine/Settings.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"
#include "shell/ProfileKeys.h"

namespace qb::testing {

const char* outcome_name(Outcome o) {
  switch (o) {
    case Outcome::None:
      return "none";
    case Outcome::Win:
      return "win";
    case Outcome::Lose:
      return "lose";
    case Outcome::Draw:
      return "draw";
  }
  return "?";
}

namespace {
// The result panels of the shared menus, and Balloon pop's own dialogs. A draw first: Stop at 9
// shows its draw panel over the win panel.
Outcome shown_outcome(platform::Device& d) {
  if (active(d, "DrawPanel") || active(d, "level_Draw_dialogue")) return Outcome::Draw;
  if (active(d, "YouWinPanel") || active(d, "level_clear_dialogue")) return Outcome::Win;
  if (active(d, "YoulosePanel") || active(d, "level_fail_dialogue")) return Outcome::Lose;
  return Outcome::None;
}
}  // namespace

VsComputerResult play_match_vs_computer(const VsComputerMatch& match) {
  VsComputerResult result;
  HarnessOptions options;
  options.devices = 1;
  options.seed = match.seed;
  options.setup = match.setup;
  options.log_level = "warn";
  options.frame_seconds = match.frame_seconds;
  Harness h(options);
  h.add_computer(0);
  platform::Device& player = h.master();
  shell::set(player.settings(), shell::kPlayerName, "Player");
  player.load_scene_now(match.scene);
  h.step();
  // On this early return the outcome stays None and no frames are counted.
  if (!play_vs_computer(h)) {
    result.why = "the computer did not join";
    return result;
  }
  party::BotInput hands(player);
  // Without a player factory the match still runs, with no decisions made for the player.
  std::unique_ptr<party::Bot> pilot = match.player ? match.player() : nullptr;
  if (pilot) pilot->attach(player, hands);
  double last = h.clock().now();
  // The limit starts after the join; the default 120 seconds at 1/60 per frame is about 7200
  // frames.
  const double end = last + match.timeout;
  while (h.clock().now() < end) {
    const Outcome o = shown_outcome(player);
    if (o != Outcome::None) {
      result.outcome = o;
      break;
    }
    if (pilot && !hands.busy()) {
      // Passes the time since the previous decision: 0 at first, then about 0.17 if the input
      // stayed busy for 10 frames of 1/60.
      pilot->decide(static_cast<float>(h.clock().now() - last));
      last = h.clock().now();
    }
    // Fed before the step, so the frame about to run can see the input.
    hands.feed();
    h.step();
    ++result.frames;
  }
  if (result.outcome == Outcome::None) result.why = "no result in time";
  result.seconds = h.clock().now();
  return result;
}

}  // namespace qb::testing
