/*
 * Runs a player's monster on each device. The owner draws a colour at the start, sends it with the
 * lane and the name as RPCs, and later turns key presses into lane RPCs without changing its own
 * copy directly. Each copy, the owner's included, drops messages that do not come from the owner,
 * notes the new lane and slides there over the following updates. Points go from the owner's copy
 * to the game manager.
 */
#include "games/monster_road/PlayerMonsterRoad.h"

#include <algorithm>
#include <cmath>

#include "games/monster_road/GameManagerMonsterRoad.h"
#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/render/model/MeshRenderer.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"

namespace qb::games::monster_road {

namespace {
platform::NetworkView* view_of(const platform::Component& c) {
  return c.game_object().get_component<platform::NetworkView>();
}
}  // namespace

// Registered here because start() on the owning device already sends the first two of these.
void PlayerMonsterRoad::awake() {
  if (auto* v = view_of(*this)) {
    v->register_rpc("InitPlayer", this, &PlayerMonsterRoad::InitPlayer);
    v->register_rpc("SetDisplayName", this, &PlayerMonsterRoad::SetDisplayName);
    v->register_rpc("MoveLeft", this, &PlayerMonsterRoad::MoveLeft);
    v->register_rpc("MoveRight", this, &PlayerMonsterRoad::MoveRight);
  }
}

bool PlayerMonsterRoad::is_mine() const {
  return platform::NetworkView::is_mine(game_object(), false);
}

bool PlayerMonsterRoad::from_owner() const {
  return platform::NetworkView::from_owner(game_object(), false);
}

void PlayerMonsterRoad::start() {
  if (!is_mine()) return;
  auto* g = instance<GameManagerMonsterRoad>();
  const int number = g ? g->own_number() : 1;
  // Player 1 is red or green from lane 2, player 2 purple or yellow from lane 3.
  const int lane = number == 1 ? 2 : 3;
  // The upper bound is exclusive: range(1, 3) gives red 1 or green 2, range(3, 5) purple 3 or
  // yellow 4, so players 1 and 2 cannot draw the same colour. The owner alone draws; separate
  // draws on each device could differ.
  const int color = number == 1 ? device().random().range(kRed, kPurple) : device().random().range(kPurple, kYellow + 1);
  auto* v = view_of(*this);
  if (!v) return;
  v->rpc("InitPlayer", platform::RpcTarget::All, lane, color);
  v->rpc("SetDisplayName", platform::RpcTarget::All, shell::nickname(device().settings()), number);
}

void PlayerMonsterRoad::InitPlayer(int lane, int color) {
  if (!from_owner() || lane < 1 || lane > kLanes || color < kRed || color > kYellow) {
    log().warn("InitPlayer(lane {}, colour {}) ignored: not from the owner or out of range", lane, color);
    return;
  }
  currentPosition = lane;
  CurrentColor = color;
  SetColor();
  // The monster is not put on the lane at once: move_step() slides it there from where it stands.
  moving_ = true;
}

void PlayerMonsterRoad::SetColor() {
  platform::MaterialPtr m;
  switch (CurrentColor) {
    case kRed: m = Redmaterial; break;
    case kGreen: m = GreenMaterial; break;
    case kPurple: m = PurpleMaterial; break;
    case kYellow: m = YellowMaterial; break;
    default: return;
  }
  if (auto* r = rend.get(); r && m) r->set_shared_material(m);
}

void PlayerMonsterRoad::SetDisplayName(std::string name, int number) {
  if (!from_owner() || (number != 1 && number != 2)) {
    log().warn("SetDisplayName for player {} ignored: not from the monster's owner or no player number", number);
    return;
  }
  auto* m = instance<party::MenuController>();
  if (!m) return;
  party::DisplayPlayerName* label = (number == 1 ? m->Player_1_Name_Display : m->Player_2_Name_Display).get();
  if (!label) return;
  // Done before the name is checked, so a refused name still leaves a label that moves with the
  // monster.
  label->follow(game_object());
  if (name.empty() || name.size() > kLongestName) {
    log().warn("SetDisplayName: a name of {} bytes refused; the room's name stays", name.size());
    return;
  }
  platform::set_text(label->NameText, name);
}

void PlayerMonsterRoad::MoveLeft() {
  if (!from_owner()) {
    log().warn("MoveLeft not from the monster's owner: ignored");
    return;
  }
  if (currentPosition <= 1) return;
  --currentPosition;
  moving_ = true;
}

void PlayerMonsterRoad::MoveRight() {
  if (!from_owner()) {
    log().warn("MoveRight not from the monster's owner: ignored");
    return;
  }
  // Lane 0 means InitPlayer has not run; without the first test a right move would lead to lane 1
  // with no colour set.
  if (currentPosition < 1 || currentPosition >= kLanes) return;
  ++currentPosition;
  moving_ = true;
}

float PlayerMonsterRoad::target_x() const {
  if (currentPosition < 1 || currentPosition > static_cast<int>(X_positions.size())) {
    return transform().position().x;
  }
  return X_positions[static_cast<size_t>(currentPosition - 1)];
}

void PlayerMonsterRoad::move_step(float dt) {
  if (!moving_) return;
  platform::Transform& t = transform();
  platform::Vec3 p = t.position();
  const float tx = target_x();
  // A share of the remaining gap: at speed 10 and a frame of 1/30 s it is a third, so a gap of 1.5
  // shrinks to 1.0, then 0.67. A frame over 0.1 s would give more than 1 and overshoot the lane,
  // hence the clamp.
  const float f = std::clamp(MoveSpeed * dt, 0.0f, 1.0f);
  p.x += (tx - p.x) * f;
  // Close enough: put it on the lane, so it never rests between two.
  if (std::abs(tx - p.x) <= kArrived) {
    p.x = tx;
    moving_ = false;
  }
  t.set_position(p);
}

void PlayerMonsterRoad::read_keys() {
  const platform::Input* in = device().subsystem<platform::Input>();
  auto* v = view_of(*this);
  auto* g = instance<GameManagerMonsterRoad>();
  if (!in || !v || !g || !g->scoring_open()) return;
  // With both keys in one frame left goes first: from lane 1 it is ignored, and right then leads
  // to lane 2.
  if (in->key_down("a")) v->rpc("MoveLeft", platform::RpcTarget::All);
  if (in->key_down("d")) v->rpc("MoveRight", platform::RpcTarget::All);
}

void PlayerMonsterRoad::update() {
  if (is_mine()) read_keys();
  move_step(device().time().delta_time);
}

void PlayerMonsterRoad::AddScore() {
  // Each device has a copy that can meet its own copy of the ball; this check keeps one catch from
  // being counted twice.
  if (!is_mine()) return;
  if (auto* g = instance<GameManagerMonsterRoad>()) g->SendScore(g->own_number(), GameManagerMonsterRoad::kCatchPoints);
}

void PlayerMonsterRoad::DeductScore() {
  if (!is_mine()) return;
  if (auto* g = instance<GameManagerMonsterRoad>()) g->SendScore(g->own_number(), GameManagerMonsterRoad::kMissPoints);
}

}  // namespace qb::games::monster_road
