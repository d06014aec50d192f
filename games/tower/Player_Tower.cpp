/*
 * Turns judged answers into a figure's climb, separately on each device. awake() registers the
 * RPCs that start() sends from the owner's copy, after that copy has taken its number and
 * registered itself with the game manager. AnswerAccepted() changes TargetPointindex at once and
 * starts a Move routine that brings the figure there over later frames, so index and position can
 * differ while moving() is true. Move routines may overlap; they share the count of running moves
 * and the newest destination.
 */
#include "games/tower/Player_Tower.h"

#include "games/tower/CameraFollow_Tower.h"
#include "games/tower/GameManagerTower.h"
#include "games/tower/MainMenuTower.h"
#include "party/DisplayPlayerName.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Transform.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "shell/ProfileKeys.h"

namespace qb::games::tower {

using platform::RpcTarget;

platform::NetworkView* Player_Tower::view() const {
  return game_object().get_component<platform::NetworkView>();
}

void Player_Tower::awake() {
  if (auto* v = view()) {
    v->register_rpc("ReginterPlayer1", this, &Player_Tower::ReginterPlayer1);
    v->register_rpc("ReginterPlayer2", this, &Player_Tower::ReginterPlayer2);
    v->register_rpc("SetDisplayName", this, &Player_Tower::SetDisplayName);
  }
}

void Player_Tower::start() {
  if (auto* a = game_object().get_component<platform::AudioSource>()) AC = a->ref<platform::AudioSource>();
  if (auto* a = game_object().get_component_in_children<platform::Animator>(true))
    anim = a->ref<platform::Animator>();
  TargetPointindex = 0;
  fetch_points();
  auto* v = view();
  if (v && v->is_mine()) {
    const auto* n = device().subsystem<platform::NetworkService>();
    const int number = n && n->is_master_client() ? 1 : 2;
    playerID = number;
    register_as(number);
    if (auto* cam = instance<CameraFollow_Tower>()) cam->set_target(&game_object());
    // Goes to Others because the owner's copy has just registered itself directly.
    v->rpc(number == 1 ? "ReginterPlayer1" : "ReginterPlayer2", RpcTarget::Others);
    v->rpc("SetDisplayName", RpcTarget::All, shell::nickname(device().settings()), number);
  }
}

// Called from start() and again for each answer, so points that were not available at the start
// are fetched later; once filled they are kept.
void Player_Tower::fetch_points() {
  if (!points.empty()) return;
  if (auto* c = instance<PointsContainer>()) points = c->Points;
  // The lane is read once, before any move. Reading it again after a climb would add a step's own
  // x to it.
  if (!lane_set_) {
    lane_x_ = transform().position().x;
    lane_set_ = true;
  }
}

// Gives 0 without a view, without the network service or when the owner is not found among the
// players.
int Player_Tower::owner_number() const {
  const auto* v = view();
  const auto* n = device().subsystem<platform::NetworkService>();
  if (!v || !n) return 0;
  const platform::Player* owner = n->player(v->owner_actor());
  if (!owner) return 0;
  return owner->is_master_client ? 1 : 2;
}

void Player_Tower::register_as(int number) {
  if (auto* game = instance<GameManagerTower>()) game->register_figure(number, *this);
}

// The copy on the other device learns its number from its owner; a registration that does not
// match the figure's owner is refused.
void Player_Tower::ReginterPlayer1() {
  if (owner_number() != 1) {
    log().warn("Tower: ReginterPlayer1 refused for a figure of player {}", owner_number());
    return;
  }
  playerID = 1;
  register_as(1);
}

void Player_Tower::ReginterPlayer2() {
  if (owner_number() != 2) {
    log().warn("Tower: ReginterPlayer2 refused for a figure of player {}", owner_number());
    return;
  }
  playerID = 2;
  register_as(2);
}

void Player_Tower::SetDisplayName(std::string nickname, int playerNumber) {
  if (playerNumber != 1 && playerNumber != 2) {
    log().warn("Tower: name label for player {} refused", playerNumber);
    return;
  }
  auto* m = instance<MainMenuTower>();
  if (!m) return;
  auto& label = playerNumber == 1 ? m->Player_1_Name_Display : m->Player_2_Name_Display;
  if (auto* l = label.get()) {
    l->follow(game_object());
    (void)nickname;  // the label shows the room's nickname of that player, written at the start
  }
}

// A negative index becomes a huge size_t, so one comparison covers both ends. When there is no
// such step or point the current position is returned, and a Move to it ends at once. A point at x
// 2 with lane -0.5 gives 1.5.
platform::Vec3 Player_Tower::stand_point(int index) const {
  const auto i = static_cast<size_t>(index);
  if (i >= points.size()) return transform().position();
  const TowerPoint* step = points[i].get();
  const platform::GameObject* at = step ? step->PlayerPoint.get() : nullptr;
  if (!at) return transform().position();
  platform::Vec3 p = at->transform().position();
  p.x += lane_x_;
  return p;
}

void Player_Tower::AnswerAccepted(bool right) {
  fetch_points();
  const int steps = static_cast<int>(points.size());
  // Tested before right is looked at: with 12 steps, any answer at index 11 ends the match and
  // leaves the index as it is.
  if (TargetPointindex >= steps - 1) {
    // playerID is still 0 on the other device until the registration RPC arrives; the owner gives
    // the number meanwhile.
    const int number = playerID != 0 ? playerID : owner_number();
    if (auto* game = instance<GameManagerTower>()) game->GameEnded(number);
    return;
  }
  if (right) {
    ++TargetPointindex;
  } else if (TargetPointindex > 0) {
    --TargetPointindex;
  }
  if (auto* a = AC.get()) a->play_one_shot(right ? PointGained : PointLost);
  // Index 3 stands on step 2. Index 0 and 1 share step 0, so the first right answer raises the
  // index without a higher place to stand.
  start_routine("Move", Move(stand_point(TargetPointindex > 0 ? TargetPointindex - 1 : 0)));
}

platform::Routine Player_Tower::Move(platform::Vec3 destination) {
  ++moves_;
  const int mine = ++latest_move_;
  latest_destination_ = destination;
  // The destructor lowers the count on every way out, also when the routine is destroyed while
  // waiting for a frame.
  struct Count {
    int& n;
    ~Count() { --n; }
  } count{moves_};
  // Exact comparison works because the last step sets the destination itself and not a rounded
  // sum.
  while (transform().position() != destination) {
    const platform::Vec3 p = transform().position();
    const platform::Vec3 gap = destination - p;
    // Overlapping moves the same way add up; a move that would pull against a newer one gives way
    // to it (two moves pulling apart would hold the figure still for ever).
    if (mine != latest_move_ && glm::dot(gap, latest_destination_ - p) < 0.0f) break;
    const float step = PlayerMoveSpeed * device().time().delta_time;
    const float length = glm::length(gap);
    transform().set_position(length <= step || length == 0.0f ? destination : p + gap * (step / length));
    if (auto* a = anim.get()) a->set_bool(kJump, true);
    co_await platform::next_frame();
  }
  // This routine is still counted here, so 1 means that no other move is running and the jump may
  // stop.
  if (moves_ == 1) {
    if (auto* a = anim.get()) a->set_bool(kJump, false);
  }
}

}  // namespace qb::games::tower
