/*
 * Moves a character sideways, gives it one jump per landing and shares its name and score between
 * the devices. PlatformPad reports contacts through land_on and leave, which attach the character
 * to a platform and detach it; it also sets IsGrounded once the character rests, while a jump or a
 * departure clears it here. The two RPC handlers accept a message only from the character's owner
 * and only with that owner's player number.
 */
#include "games/platform_jumper/PlayerJumper.h"

#include "games/platform_jumper/GameManagerPlatformJumper.h"
#include "games/platform_jumper/PlatformPad.h"
#include "games/platform_jumper/Platforms.h"
#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"

namespace qb::games::platform_jumper {

namespace {
bool is_master(const platform::Device& d) {
  const auto* n = d.subsystem<platform::NetworkService>();
  return !n || !n->in_room() || n->is_master_client();
}
}  // namespace

void PlayerJumper::awake() {
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->register_rpc("SetDisplayName", this, &PlayerJumper::SetDisplayName);
    v->register_rpc("UpdatePlayerScore", this, &PlayerJumper::UpdatePlayerScore);
  }
}

bool PlayerJumper::is_mine() const {
  return platform::NetworkView::is_mine(game_object(), true);
}

bool PlayerJumper::from_owner() const {
  return platform::NetworkView::from_owner(game_object(), true);
}

// The master is player 1 and the other device player 2. On the second device local is 2, so its
// own character gives 2 and the copy of the other player's gives 3 - 2 = 1.
int PlayerJumper::owner_number() const {
  const int local = is_master(device()) ? 1 : 2;
  return is_mine() ? local : 3 - local;
}

void PlayerJumper::start() {
  // Without a body rb stays empty; Jump then does nothing and at_rest is false, so no platform
  // ever grounds the character.
  rb = game_object().get_component<platform::Rigidbody2D>()
           ? game_object().get_component<platform::Rigidbody2D>()->ref<platform::Rigidbody2D>()
           : Ref<platform::Rigidbody2D>{};
  if (auto* a = game_object().get_component<platform::Animator>()) anim = a->ref<platform::Animator>();
  // This is the number of the device itself; for a copy of the other player's character,
  // SetDisplayName puts in the owner's number.
  PlayerID = is_master(device()) ? 1 : 2;
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->rpc("SetDisplayName", platform::RpcTarget::All, shell::nickname(device().settings()), PlayerID);
  }
}

void PlayerJumper::update() {
  if (platform::Animator* a = anim.get()) a->set_bool("jump", !IsGrounded);
  const float step = MoveSpeed * device().time().delta_time;
  // In the parent's frame: standing on a platform, the character rides along with it.
  platform::Vec3 local = transform().local_position();
  if (MoveLeft) local.x -= step;
  if (MoveRight) local.x += step;
  // With both directions held the two steps cancel out, so the position is written only when
  // exactly one is held.
  if (MoveLeft != MoveRight) transform().set_local_position(local);
}

void PlayerJumper::Jump() {
  if (!is_active_and_enabled() || !IsGrounded) return;
  platform::Rigidbody2D* body = rb.get();
  if (!body) return;
  // The force acts for one physics step, so the speed gained is JumpForce times the step over the
  // mass: 500 at mass 1 and 0.02 s gives 10 units per second. PlatformJumperBot::jump_time relies
  // on this.
  body->add_force({0.0f, JumpForce}, platform::ForceMode2D::Force);
  // One push per landing: a second press before the feet leave would add a second push.
  IsGrounded = false;
}

bool PlayerJumper::at_rest() const {
  const platform::Rigidbody2D* body = rb.get();
  if (!body) return false;
  const platform::Vec2 v = body->velocity();
  // Comparing squares avoids a root: the limit of 1e-4 means 0.01 units per second. Sideways speed
  // counts too, so a character sliding along a top is not at rest.
  return v.x * v.x + v.y * v.y < PlatformPad::kRestSpeedSquared;
}

PlatformPad* PlayerJumper::standing_on() const {
  return standing_on_.get();
}

void PlayerJumper::land_on(PlatformPad& pad) {
  standing_on_ = pad.ref<PlatformPad>();
  transform().set_parent(&pad.transform());
  // The score follows the latest platform, not the highest one reached: falling from platform 3 to
  // platform 1 lowers it to 1.
  PlayerScore(pad.PlatformNumber);
}

void PlayerJumper::leave(PlatformPad& pad) {
  if (standing_on_.get() != &pad) return;
  standing_on_ = {};
  // Walking off an edge ends the right to jump as well, so there is no jump in mid-air.
  IsGrounded = false;
  transform().set_parent(nullptr);
}

void PlayerJumper::PlayerScore(int x) {
  // Only the owner's device reports the score, so one landing sends one message.
  if (!is_mine()) return;
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->rpc("UpdatePlayerScore", platform::RpcTarget::All, x, is_master(device()) ? 1 : 2);
  }
}

void PlayerJumper::SetDisplayName(std::string p_name, int num) {
  if (!from_owner() || num != owner_number()) {
    log().warn("SetDisplayName for player {} ignored: not from the character's owner", num);
    return;
  }
  if (!is_mine()) PlayerID = num;
  auto* m = instance<party::MenuController>();
  if (!m) return;
  party::DisplayPlayerName* label = (num == 1 ? m->Player_1_Name_Display : m->Player_2_Name_Display).get();
  if (!label) return;
  // The label is attached before the name is checked, so it follows the character even when the
  // name is refused.
  label->follow(game_object());
  // size() counts bytes, so a name with multi-byte characters reaches the limit with fewer
  // letters.
  if (p_name.empty() || p_name.size() > kLongestName) {
    log().warn("SetDisplayName: a name of {} bytes refused; the room's name stays", p_name.size());
    return;
  }
  platform::set_text(label->NameText, p_name);
}

void PlayerJumper::UpdatePlayerScore(int x, int playerid) {
  auto* g = instance<GameManagerPlatformJumper>();
  if (!g) return;
  const auto* pads = instance<Platforms>();
  // Without a Platforms instance there is no list to check against, and any number from 0 up is
  // accepted.
  const bool known_platform = pads ? pads->pad(x) != nullptr : x >= 0;
  if (!from_owner() || playerid != owner_number() || !known_platform) {
    log().warn("UpdatePlayerScore({}, {}) ignored: not from the character's owner, or no such platform", x,
               playerid);
    return;
  }
  // A score that arrives after the race has closed must not change the final result.
  if (!g->race_open()) {
    log().info("UpdatePlayerScore({}, {}) after the result: ignored", x, playerid);
    return;
  }
  (playerid == 1 ? g->Player_1Score : g->Player_2Score) = x;
  g->show_platform_scores();
}

}  // namespace qb::games::platform_jumper
