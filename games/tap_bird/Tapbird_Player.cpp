/*
 * Flies one bird and keeps its flight state, which decides whether flaps and contacts count.
 * start() fills the component references and holds the bird kinematic, and StartPlayer later
 * releases it into Flying. From there the ground leads to Down and, after a delay, back to Flying,
 * while the last ring or the finish line leads to Finished, which is final. Online, the owner
 * sends flaps, deaths and respawns as RPCs, and the receivers check that the sender owns the bird
 * before they act.
 */
#include "games/tap_bird/Tapbird_Player.h"

#include "games/tap_bird/CameraFollow_TapBird.h"
#include "games/tap_bird/JumpButton.h"
#include "games/tap_bird/Ring_TapBird.h"
#include "games/tap_bird/TapBirdGameplay.h"
#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"
#include "shell/Soundmanager.h"

namespace qb::games::tap_bird {

using platform::RigidbodyType2D;
using platform::RpcTarget;
using platform::Vec2;

// The strings are the names that the rpc() calls below send, so the two must stay equal. A bird
// without a network view registers nothing.
void Tapbird_Player::awake() {
  if (auto* v = view()) {
    v->register_rpc("SetDisplayName", this, &Tapbird_Player::SetDisplayName);
    v->register_rpc("JumpNetwork", this, &Tapbird_Player::JumpNetwork);
    v->register_rpc("DieMP", this, &Tapbird_Player::DieMP);
    v->register_rpc("Respawn_MP", this, &Tapbird_Player::Respawn_MP);
  }
}

platform::NetworkView* Tapbird_Player::view() const {
  return game_object().get_component<platform::NetworkView>();
}

bool Tapbird_Player::is_mine() const {
  return platform::NetworkView::is_mine(game_object(), true);
}

bool Tapbird_Player::online() const {
  auto* g = instance<TapBirdGameplay>();
  return g && g->IsMp;
}

bool Tapbird_Player::from_owner() const {
  return platform::NetworkView::from_owner(game_object(), true);
}

void Tapbird_Player::start() {
  auto* game = instance<TapBirdGameplay>();
  // The button is bound here for play alone. Online, copies run start() too and could take the
  // button, so StartPlayer binds it for the device's own bird.
  if (!shell::online(device().settings())) {
    if (auto* j = instance<JumpButton>()) j->player = ref<Tapbird_Player>();
  }
  // Copies do this as well, so online the camera may point at the other bird until StartPlayer
  // claims it back.
  if (auto* cam = instance<CameraFollow_TapBird>()) cam->target = game_object().ref();
  if (!anim) {
    if (auto* a = game_object().get_component_in_children<platform::Animator>(true))
      anim = a->ref<platform::Animator>();
  }
  if (!rb) {
    if (auto* r = game_object().get_component<platform::Rigidbody2D>()) rb = r->ref<platform::Rigidbody2D>();
  }
  // Kinematic keeps gravity from pulling the bird down during the countdown.
  if (auto* r = rb.get()) r->body_type = RigidbodyType2D::Kinematic;
  if (!is_mine()) return;
  const std::string name = shell::nickname(device().settings());
  if (online()) {
    if (auto* v = view())
      v->rpc("SetDisplayName", RpcTarget::All, name, game && game->own_number() == 2 ? 2 : 1);
  } else {
    SetDisplayName(name, 1);
  }
}

void Tapbird_Player::SetDisplayName(std::string p_name, int num) {
  if (!from_owner() || (num != 1 && num != 2)) {
    log().warn("SetDisplayName for player {} ignored: not from the bird's owner or no player number", num);
    return;
  }
  auto* m = instance<party::MenuController>();
  if (!m) return;
  party::DisplayPlayerName* label = (num == 1 ? m->Player_1_Name_Display : m->Player_2_Name_Display).get();
  if (!label) return;
  label->follow(game_object());
  // The length is counted in bytes. A refused name leaves the text as it was, but the label still
  // follows the bird and still hides later.
  if (p_name.empty() || p_name.size() > kLongestName) {
    log().warn("SetDisplayName: a name of {} bytes refused; the label keeps the room's name", p_name.size());
  } else {
    platform::set_text(label->NameText, p_name);
  }
  // hideNames hides both labels, so the first bird's timer also ends the display of the other's
  // name.
  invoke("hideNames", kNamesSeconds, [this] { hideNames(); });
}

void Tapbird_Player::hideNames() {
  auto* m = instance<party::MenuController>();
  if (!m) return;
  for (auto* label : {m->Player_1_Name_Display.get(), m->Player_2_Name_Display.get()}) {
    if (label) label->game_object().set_active(false);
  }
}

void Tapbird_Player::StartPlayer() {
  auto* r = rb.get();
  if (!online()) {
    if (!r) return;
    r->body_type = RigidbodyType2D::Dynamic;
    // Alone the bird moves forward at once and keeps its vertical speed. The online branch sets no
    // velocity, so there forward motion begins with the first flap.
    r->set_velocity({MoveForwordSpeed, r->velocity().y});
    flight_ = Flight::Flying;
    return;
  }
  if (!is_mine()) return;
  if (auto* g = instance<TapBirdGameplay>()) {
    if (auto* j = g->jumpButton.get()) j->player = ref<Tapbird_Player>();
  }
  if (r) r->body_type = RigidbodyType2D::Dynamic;
  if (auto* cam = instance<CameraFollow_TapBird>()) cam->target = game_object().ref();
  flight_ = Flight::Flying;
}

void Tapbird_Player::update() {
  if (!is_mine()) return;
  // The space key flaps as the button does: only once the flight has started.
  auto* g = instance<TapBirdGameplay>();
  const auto* in = device().subsystem<platform::Input>();
  if (in && g && g->GameStarted && in->key_down("space")) Jump();
}

void Tapbird_Player::fixed_update() {
  // No flying out of the top of the sky: the rise stops there.
  auto* r = rb.get();
  if (flight_ != Flight::Flying || !r || !is_mine()) return;
  if (transform().position().y > CeilingY && r->velocity().y > 0.0f) r->set_velocity({r->velocity().x, 0.0f});
}

void Tapbird_Player::play_flap() {
  if (auto* s = instance<shell::Soundmanager>()) s->PlayBirdJump();
  if (auto* a = anim.get()) a->set_trigger("Flap");
}

// Ends in the same velocity whatever the bird was doing: the old speed is overwritten first and
// the force then acts on a vertical speed of zero. Without that, a flap during a fast fall would
// barely lift.
void Tapbird_Player::Jump() {
  // A bird on the ground or past the finish is frozen: a flap there would move it unseen.
  if (!is_mine() || flight_ != Flight::Flying) return;
  play_flap();
  if (auto* r = rb.get()) {
    r->set_velocity({MoveForwordSpeed, 0.0f});
    r->add_force({0.0f, JumpForce});
  }
  if (online()) {
    // Others, because this device has already played the flap; JumpNetwork gives the copies the
    // sound and animation only.
    if (auto* v = view()) v->rpc("JumpNetwork", RpcTarget::Others);
  }
}

void Tapbird_Player::JumpNetwork() {
  if (!from_owner()) return;
  play_flap();
}

void Tapbird_Player::on_trigger_enter(const platform::Collision& other) {
  // The state check also makes an ending count once: after finish() or die_alone() further
  // contacts are ignored.
  if (!is_mine() || flight_ != Flight::Flying) return;
  platform::GameObject* o = other.other.get();
  if (!o) return;
  auto* game = instance<TapBirdGameplay>();
  const bool mp = online();
  if (auto* ring = o->get_component<Ring_TapBird>(); ring && !ring->IsCollected) {
    if (auto* s = instance<shell::Soundmanager>()) s->PlayRingCollectSFX();
    ring->collect();
    // The point is added before the end of the game is reported, so the last ring is part of the
    // count.
    if (game) mp ? game->AddScoreMP(game->own_number(), 1) : game->AddScoreSP(1);
    if (ring->isLastRing) {
      if (game) mp ? game->EndGameMP() : game->EndGame_SP();
      finish(false);
      // Returning here keeps the same contact from being handled as a finish line or ground too.
      return;
    }
  }
  if (o->compare_tag("FinishLineTapBird")) {
    if (game) mp ? game->EndGameMP() : game->EndGame_SP();
    finish(mp);
    return;
  }
  if (o->compare_tag("Ground")) {
    if (!mp) {
      die_alone();
    } else if (auto* v = view()) {
      // All includes this device, and it is DieMP, not this call, that moves the owner's bird to
      // Down.
      v->rpc("DieMP", RpcTarget::All);
    }
  }
}

void Tapbird_Player::finish(bool networked_remove) {
  flight_ = Flight::Finished;
  if (auto* r = rb.get()) {
    r->set_velocity({0.0f, 0.0f});
    r->body_type = RigidbodyType2D::Kinematic;
  }
  // The camera is released only if it follows this bird; a target set by another bird stays.
  if (auto* cam = instance<CameraFollow_TapBird>(); cam && cam->target.get() == &game_object())
    cam->target = {};
  if (!networked_remove) {
    device().destroy(game_object(), kRemoveSeconds);
    return;
  }
  invoke("RemoveBird", kRemoveSeconds, [this] {
    // The room is checked when the timer fires, not when it is set, since the device may have left
    // during the 2 s.
    auto* n = device().subsystem<platform::NetworkService>();
    if (n && n->in_room()) {
      n->destroy(game_object());
    } else {
      device().destroy(game_object());
    }
  });
}

void Tapbird_Player::die_alone() {
  flight_ = Flight::Down;
  if (auto* r = rb.get()) {
    r->set_velocity({0.0f, 0.0f});
    r->body_type = RigidbodyType2D::Kinematic;
  }
  if (auto* p = Picture.get()) p->set_active(false);
  // The velocity was cleared above and is not restored, so the bird drops straight down until the
  // next flap.
  invoke("Respawn", kRespawnSeconds, [this] {
    put_back();
    if (auto* r = rb.get()) r->body_type = RigidbodyType2D::Dynamic;
    flight_ = Flight::Flying;
  });
}

// A bird that fell at x = 12 returns at x = 11, at player 1's spawn height whichever player it
// belongs to. Without a game instance it keeps its own height.
void Tapbird_Player::put_back() {
  auto* g = instance<TapBirdGameplay>();
  const float y = g ? g->Player_1_SparnPoint.y : transform().position().y;
  transform().set_position({transform().position().x - 1.0f, y, 0.0f});
  if (auto* p = Picture.get()) p->set_active(true);
}

void Tapbird_Player::DieMP() {
  if (!from_owner()) {
    log().warn("DieMP ignored: not from the bird's owner");
    return;
  }
  // Each device hides its picture, but only the owner goes on to freeze the bird and run the
  // respawn timer, so a single Respawn_MP is sent for each death.
  if (auto* p = Picture.get()) p->set_active(false);
  if (!is_mine()) return;
  flight_ = Flight::Down;
  if (auto* r = rb.get()) {
    r->set_velocity({0.0f, 0.0f});
    r->body_type = RigidbodyType2D::Kinematic;
  }
  invoke("Respawn_MP", kRespawnSeconds, [this] {
    if (auto* v = view()) v->rpc("Respawn_MP", RpcTarget::All);
  });
}

void Tapbird_Player::Respawn_MP() {
  if (!from_owner()) {
    log().warn("Respawn_MP ignored: not from the bird's owner");
    return;
  }
  // Runs before the ownership check so that copies are moved and shown as well.
  put_back();
  // Only a bird that is Down may be set flying, so one that has finished is not revived.
  if (!is_mine() || flight_ != Flight::Down) return;
  if (auto* r = rb.get()) r->body_type = RigidbodyType2D::Dynamic;
  flight_ = Flight::Flying;
}

}  // namespace qb::games::tap_bird
