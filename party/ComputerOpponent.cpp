/*
 * Runs a second device inside the player's process and steps it once at the end of each of the
 * player's frames. start() builds the device, its input, a bot and a joiner; after that
 * on_frame_end() calls drive(), lets the bot decide, feeds the queued input and steps the device,
 * in that order. drive() reports a failure by the text it returns and a departure by leaving_, and
 * leaves the teardown to on_frame_end(), so no object is destroyed while drive() still uses it.
 * All times come from the player's clock.
 */
#include "party/ComputerOpponent.h"

#include <climits>

#include "party/Bot.h"
#include "party/BotInput.h"
#include "party/CodeJoiner.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "shell/ProfileKeys.h"

namespace qb::party {

namespace {

// A bot for a scene that registered none: it joins and answers replays, and does nothing else.
class IdleBot final : public Bot {
 public:
  void decide(float) override {}
};

}  // namespace

ComputerOpponent::ComputerOpponent(platform::Device& player, DeviceMaker make_device)
    : player_(&player), make_device_(std::move(make_device)) {}

ComputerOpponent::~ComputerOpponent() {
  stop();
}

platform::NetworkService* ComputerOpponent::net() const {
  return device_ ? device_->subsystem<platform::NetworkService>() : nullptr;
}

bool ComputerOpponent::start(const std::string& code) {
  stop();
  const int scene = player_->active_scene_index();
  if (scene < 0 || !make_device_) return false;
  // Each computer plays differently, and the same way again for the same player seed.
  const auto high = static_cast<std::uint64_t>(player_->random().range(0, INT_MAX));
  const auto low = static_cast<std::uint64_t>(player_->random().range(0, INT_MAX));
  // Both draws are non-negative and fit in 31 bits, so the shifted one and the low one never
  // overlap: high 1 and low 5 give 2147483653.
  device_ = make_device_((high << 31) ^ low);
  if (!device_) return false;
  shell::set(device_->settings(), shell::kPlayerName, kNickname);
  if (!device_->load_scene_now(scene)) {
    player_->log().error("the computer cannot open scene {}", scene);
    device_.reset();
    return false;
  }
  hands_ = std::make_unique<BotInput>(*device_);
  bot_.reset();
  // A seat without a maker, or a maker that returns null, ends in the idle bot below, so bot_ is
  // set whenever start() succeeds.
  if (auto* seat = device_->scene()->find_component<BotSeat>(true); seat && seat->make) bot_ = seat->make();
  if (!bot_) {
    player_->log().warn("scene {} has no computer opponent of its own: the computer will only watch", scene);
    bot_ = std::make_unique<IdleBot>();
  }
  bot_->attach(*device_, *hands_);
  joiner_ = std::make_unique<CodeJoiner>(*device_, *hands_, code);
  code_ = code;
  phase_ = Phase::Joining;
  started_at_ = player_->clock().now();
  last_decide_ = started_at_;
  accept_at_ = -1.0;
  leaving_ = false;
  player_->log().info("the computer is joining party {}", code);
  return true;
}

void ComputerOpponent::stop() {
  if (!device_) return;
  player_->log().info("the computer leaves");
  // The joiner and the bot were given the device and the hands, so they go first and the device
  // last.
  joiner_.reset();
  bot_.reset();
  hands_.reset();
  device_.reset();
  phase_ = Phase::Idle;
}

void ComputerOpponent::on_scene_unloading(platform::Device&, platform::Scene&) {
  stop();
}

void ComputerOpponent::on_frame_end(platform::Device&) {
  if (!device_) return;
  const double now = player_->clock().now();
  const std::string why = drive(now);
  if (!why.empty()) {
    player_->log().error("the computer could not join party {}: {}", code_, why);
    stop();
    // Called on a copy and after stop(), so the listener may start the computer again or replace
    // on_failed while it runs.
    if (auto told = on_failed) told(why);
    return;
  }
  if (leaving_) {
    stop();
    return;
  }
  // last_decide_ stands still while a gesture runs or a replay waits, so the next decision gets
  // the whole gap: after a 0.5 s gesture, about 0.5.
  if (phase_ == Phase::Playing && accept_at_ < 0.0 && !hands_->busy()) {
    bot_->decide(static_cast<float>(now - last_decide_));
    last_decide_ = now;
  }
  hands_->feed();
  device_->step();
}

std::string ComputerOpponent::drive(double now) {
  platform::NetworkService* n = net();
  if (!n) return "its device has no network";
  // The player's side of the party: once the player is out of it, so is the computer.
  auto* player_net = player_->subsystem<platform::NetworkService>();
  // Tested before the timeout, so a player who leaves during the join ends it quietly, without
  // on_failed.
  if (!player_net || !player_net->in_room() || player_net->room_name() != code_) {
    leaving_ = true;
    return {};
  }
  // Tested before busy(), so a long gesture cannot put the timeout off.
  if (phase_ != Phase::Playing && now - started_at_ > kJoinTimeout) return "no answer in time";
  if (hands_->busy()) return {};

  switch (phase_) {
    case Phase::Idle:
      return {};
    case Phase::Joining:
      switch (joiner_->tick()) {
        case CodeJoiner::Result::Working:
          return {};
        case CodeJoiner::Result::Failed:
          return joiner_->why();
        case CodeJoiner::Result::Joined:
          phase_ = Phase::Playing;
          player_->log().info("the computer is in party {}", code_);
          return {};
      }
      return {};
    case Phase::Playing:
      if (!n->in_room()) {
        leaving_ = true;
        return {};
      }
      // Every replay is welcome, after the time it takes to read the question.
      if (hands_->visible("ReplayRequestRecieved")) {
        // Set once per request: seen at 10.0 with a reaction_max of 0.6, it is accepted from 11.0
        // on. A press that fails is tried again on a later frame.
        if (accept_at_ < 0.0) accept_at_ = now + bot_->tuning.reaction_max + 0.4;
        if (now >= accept_at_ && hands_->press("AcceptButton")) accept_at_ = -1.0;
      } else {
        accept_at_ = -1.0;
      }
      return {};
  }
  return {};
}

}  // namespace qb::party
