/*
 * Moves a character on its owner's device and turns a strike on it into score changes. After
 * spawning, the owner announces its player number and name by RPC, and each device applies them to
 * its copy once the sender and number are checked. In each update the owner reads the arrow keys,
 * then moves; TouchControls_Dodge forwards the on-screen buttons to the same calls. GetHit sends
 * the strike through this character's RPCs, which pass it on to GameManagerDodge.
 */
#include "games/dodge/Player_Dodge.h"

#include "games/dodge/GameManagerDodge.h"
#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"

namespace qb::games::dodge {

namespace {
bool is_player_number(int n) {
  return n == 1 || n == 2;
}
}  // namespace

void Player_Dodge::awake() {
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->register_rpc("registerPlayer_Dodge", this, &Player_Dodge::registerPlayer_Dodge);
    v->register_rpc("SetDisplayName", this, &Player_Dodge::SetDisplayName);
    v->register_rpc("AddPointToToherPlayer", this, &Player_Dodge::AddPointToToherPlayer);
    v->register_rpc("decreaseScore", this, &Player_Dodge::decreaseScore);
  }
}

bool Player_Dodge::is_mine() const {
  return platform::NetworkView::is_mine(game_object(), false);
}

bool Player_Dodge::from_owner() const {
  return platform::NetworkView::from_owner(game_object(), false);
}

void Player_Dodge::start() {
  if (!is_mine()) return;
  auto* g = instance<GameManagerDodge>();
  // Falls back to player 1 when the scene has no game manager.
  const int number = g ? g->own_number() : 1;
  auto* v = game_object().get_component<platform::NetworkView>();
  if (v) v->rpc("registerPlayer_Dodge", platform::RpcTarget::All, number);
  // Points the on-screen buttons at this device's own character; until then they do nothing.
  if (auto* t = instance<TouchControls_Dodge>()) t->player = ref<Player_Dodge>();
  if (v) v->rpc("SetDisplayName", platform::RpcTarget::All, shell::nickname(device().settings()), number);
}

void Player_Dodge::registerPlayer_Dodge(int number) {
  if (!from_owner() || !is_player_number(number)) {
    log().warn("registerPlayer_Dodge({}) from actor {} ignored", number,
               game_object().get_component<platform::NetworkView>()
                   ? game_object().get_component<platform::NetworkView>()->last_sender()
                   : 0);
    return;
  }
  PlayerID = number;
}

void Player_Dodge::SetDisplayName(std::string name, int number) {
  if (!from_owner() || !is_player_number(number)) {
    log().warn("SetDisplayName for player {} ignored: not from the character's owner or no player number",
               number);
    return;
  }
  auto* m = instance<party::MenuController>();
  if (!m) return;
  party::DisplayPlayerName* label = (number == 1 ? m->Player_1_Name_Display : m->Player_2_Name_Display).get();
  if (!label) return;
  // Done before the name is checked, so the label follows the character even when the name is
  // refused.
  label->follow(game_object());
  // The limit counts bytes, so a name with multi-byte characters reaches it sooner.
  if (name.empty() || name.size() > kLongestName) {
    log().warn("SetDisplayName: a name of {} bytes refused; the room's name stays", name.size());
    return;
  }
  platform::set_text(label->NameText, name);
}

// Runs on each device, and each one sends its own AddScoreRPC to all. With two devices, one call
// here is worth two points.
void Player_Dodge::AddPointToToherPlayer(int number) {
  if (!from_owner() || !is_player_number(number)) {
    log().warn("AddPointToToherPlayer({}) ignored: not from the character's owner or no player number",
               number);
    return;
  }
  if (auto* g = instance<GameManagerDodge>()) g->AddPlayerScore(number);
}

// Doubles in the same way: one call costs the player two points with two devices in the room.
void Player_Dodge::decreaseScore(int number) {
  if (!from_owner() || !is_player_number(number)) {
    log().warn("decreaseScore({}) ignored: not from the character's owner or no player number", number);
    return;
  }
  if (auto* g = instance<GameManagerDodge>()) g->decreaseScore(number);
}

void Player_Dodge::GetHit() {
  // Both devices simulate the ball and may both see a strike; only the owner's counts, so it is
  // scored once.
  if (!is_mine()) return;
  auto* g = instance<GameManagerDodge>();
  auto* v = game_object().get_component<platform::NetworkView>();
  if (!g || !v || !g->scoring_open()) return;
  if (g->own_number() == 1) {
    id = 1;
    // One direct point plus two relayed ones make +3 for player 2, and the deduction makes -2 for
    // player 1. The other branch has no direct point and gives +2 and -2.
    g->AddPlayerScore(2);
    v->rpc("AddPointToToherPlayer", platform::RpcTarget::All, 2);
    v->rpc("decreaseScore", platform::RpcTarget::All, 1);
  } else {
    id = 2;
    v->rpc("AddPointToToherPlayer", platform::RpcTarget::All, 1);
    v->rpc("decreaseScore", platform::RpcTarget::All, 2);
  }
}

void Player_Dodge::read_keys() {
  const platform::Input* in = device().subsystem<platform::Input>();
  if (!in) return;
  const bool left_down = in->key_down("left");
  const bool right_down = in->key_down("right");
  if (left_down) MoveLeft();
  // Called last, so right wins when both keys go down in the same update.
  if (right_down) MoveRight();
  // Releasing a key matters only if the character is moving that way. With left held and right
  // pressed later, letting go of left changes nothing, while letting go of right turns back to
  // left.
  if ((in->key_up("left") && MoveDir < 0.0f) || (in->key_up("right") && MoveDir > 0.0f)) {
    if (in->key("left")) {
      MoveLeft();
    } else if (in->key("right")) {
      MoveRight();
    } else {
      Stop();
    }
  }
}

void Player_Dodge::move(float dt) {
  platform::Transform& t = transform();
  // The limit is tested before the step and the result isn't clamped, so the character can end up
  // to one step beyond it. The direction must be exactly -1 or 1; other values don't move it.
  if (t.position().x > MinX && MoveDir == -1.0f) t.translate({MoveDir * MovementSpeed * dt, 0.0f, 0.0f});
  if (t.position().x < MaxX && MoveDir == 1.0f) t.translate({MoveDir * MovementSpeed * dt, 0.0f, 0.0f});
}

void Player_Dodge::update() {
  if (!is_mine()) return;
  // Keys come before the move, so a press takes effect in the same update.
  read_keys();
  move(device().time().delta_time);
}

void TouchControls_Dodge::awake() {
  register_instance(this);
}

void TouchControls_Dodge::MoveLeft() {
  // The reference is empty until an own character has started, and a press is then ignored.
  if (Player_Dodge* p = player.get()) p->MoveLeft();
}
void TouchControls_Dodge::MoveRight() {
  if (Player_Dodge* p = player.get()) p->MoveRight();
}
void TouchControls_Dodge::Stop() {
  if (Player_Dodge* p = player.get()) p->Stop();
}

}  // namespace qb::games::dodge
