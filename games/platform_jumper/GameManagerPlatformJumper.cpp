#include "games/platform_jumper/GameManagerPlatformJumper.h"

#include <cmath>

#include "games/platform_jumper/Platforms.h"
#include "games/platform_jumper/PlayerJumper.h"
#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Theme.h"
#include "platform/ui/UiRefs.h"

namespace qb::games::platform_jumper {

using platform::RpcTarget;

namespace {
party::FlowTraits platform_jumper_flow() {
  party::FlowTraits t = party::FlowTraits::second_family();
  t.announce = party::FlowTraits::Announce::ByWinner;
  t.results_end_match = true;  // the characters go at the results
  return t;
}

bool held(const platform::Input& in, const char* a, const char* b) {
  return in.key(a) || in.key(b);
}
}  // namespace

GameManagerPlatformJumper::GameManagerPlatformJumper() : MatchFlow(platform_jumper_flow()) {}

void GameManagerPlatformJumper::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (view()) register_start_rpc("StartGameRPC", this, &GameManagerPlatformJumper::StartGameRPC);
  if (auto* a = ads()) a->show_banner();
}

int* GameManagerPlatformJumper::score_of(int player_number) {
  if (player_number == 1) return &Player_1Score;
  if (player_number == 2) return &Player_2Score;
  return nullptr;
}

void GameManagerPlatformJumper::StartGame() {
  if (!is_master()) return;
  if (!PlatformsStarted) {
    PlatformsStarted = true;
    if (auto* p = instance<Platforms>()) p->InitPlatforms();
  }
  if (auto* v = view()) v->rpc("StartGameRPC", RpcTarget::All);
}

void GameManagerPlatformJumper::StartGameRPC() {
  begin_match();
  if (auto* a = ads()) a->hide_banner();
  hide_name_labels();
  finish_sent_ = false;
  write_names();
  // The scores are left as they are: each is replaced by the next platform its player lands on.
  const bool master = is_master();
  platform::GameObject* spawn = (master ? Player_1Spawn : Player_2Spawn).get();
  const platform::Vec3 at = spawn ? spawn->transform().position() : platform::Vec3{0.0f};
  const std::string& prefab = (master ? Player_1_Prefab : Player_2_Prefab).name;
  auto* n = net();
  if (!n || !n->instantiate(prefab, at, platform::Quat{1.0f, 0.0f, 0.0f, 0.0f})) {
    log().error("Platform jumper: could not spawn the character '{}'", prefab);
  }
  start_routine("InGameCountDown", in_game_countdown());
  start_routine("NameLabels", name_labels());
  if (auto* m = menu()) m->UiUpdateCall("Gameplay");
}

void GameManagerPlatformJumper::begin_play() {
  GameEndedbool = false;
}

void GameManagerPlatformJumper::update() {
  read_keys();
  // Before the labels' own ticks: a label shown this frame for a character out of view (a new
  // character on the floor while the camera is still up at the goal) is hidden before it is drawn.
  place_name_labels();
}

// After every frame tick, so the labels have already followed their characters this frame.
platform::Routine GameManagerPlatformJumper::name_labels() {
  for (;;) {
    place_name_labels();
    co_await platform::next_frame();
  }
}

void GameManagerPlatformJumper::read_keys() {
  const platform::Input* in = device().subsystem<platform::Input>();
  if (!in) return;
  if (in->key_down("left") || in->key_down("a")) ForwordMoveLeft(true);
  if ((in->key_up("left") || in->key_up("a")) && !held(*in, "left", "a")) ForwordMoveLeft(false);
  if (in->key_down("right") || in->key_down("d")) ForwordMoveRight(true);
  if ((in->key_up("right") || in->key_up("d")) && !held(*in, "right", "d")) ForwordMoveRight(false);
  if (in->key_down("space") || in->key_down("up") || in->key_down("w")) ForwordJumpCall();
}

void GameManagerPlatformJumper::ForwordJumpCall() {
  if (PlayerJumper* p = jumper.get()) p->Jump();
}

void GameManagerPlatformJumper::ForwordMoveLeft(bool x) {
  if (PlayerJumper* p = jumper.get()) p->MoveLeft = x;
}

void GameManagerPlatformJumper::ForwordMoveRight(bool x) {
  if (PlayerJumper* p = jumper.get()) p->MoveRight = x;
}

void GameManagerPlatformJumper::GameEnded(int WinnerPlayerID) {
  if (GameEndedbool || finish_sent_) return;
  finish_sent_ = true;
  MatchFlow::GameEnded(WinnerPlayerID);
}

void GameManagerPlatformJumper::on_results(int /*winner*/) {
  GameEndedbool = true;
  hide_name_labels();
}

std::string GameManagerPlatformJumper::results_text(int winner) {
  // Who won, then where each one stood: the winner's number is the goal's.
  const std::string first = winner == 1 || winner == 2 ? player_name(winner) + " wins!" : "";
  return first + "\n" + player_name(1) + "  platform " + std::to_string(Player_1Score) + "\n" +
         player_name(2) + "  platform " + std::to_string(Player_2Score);
}

void GameManagerPlatformJumper::OnPlayerLeftRoom(const platform::Player& player) {
  const bool was_playing = match_state() == MatchState::Playing;
  MatchFlow::OnPlayerLeftRoom(player);
  if (player.is_local || !was_playing) return;
  // The stayer has won: no finish of this match may be announced after it.
  GameEndedbool = true;
  hide_name_labels();
}

// The characters go with the match's scope; the labels are the HUD's and stay, unlinked and hidden.
void GameManagerPlatformJumper::hide_name_labels() {
  if (auto* m = menu()) {
    for (const auto* label : {&m->Player_1_Name_Display, &m->Player_2_Name_Display}) {
      if (party::DisplayPlayerName* l = label->get()) {
        l->Target = {};
        l->game_object().set_active(false);
      }
    }
  }
}

void GameManagerPlatformJumper::place_name_labels() {
  auto* m = menu();
  const platform::Camera* camera = platform::Camera::main(device());
  if (!m || !camera) return;
  platform::RectTransform* shown[2] = {nullptr, nullptr};
  int n = 0;
  for (const auto* label : {&m->Player_1_Name_Display, &m->Player_2_Name_Display}) {
    party::DisplayPlayerName* l = label->get();
    platform::GameObject* target = l ? l->Target.get() : nullptr;
    platform::RectTransform* r = l ? l->game_object().get_component<platform::RectTransform>() : nullptr;
    if (!target || !r) continue;
    const float half = 0.5f * r->size_delta.y;
    const float y = camera->world_to_screen_point(target->transform().position()).y + l->Offset.y;
    const bool in_view = y - half >= NameLabelsTop && y + half <= NameLabelsBottom;
    if (in_view != l->game_object().active_self()) {
      l->game_object().set_active(in_view);
      if (in_view) l->update();  // in place in the frame it shows
    }
    if (in_view) shown[n++] = r;
  }
  if (n < 2) return;
  // Two characters side by side: the upper label moves up clear of the lower one (or the lower one
  // down, where the upper one has no room), so both names stay readable.
  platform::RectTransform* upper =
      shown[0]->anchored_position.y <= shown[1]->anchored_position.y ? shown[0] : shown[1];
  platform::RectTransform* lower = upper == shown[0] ? shown[1] : shown[0];
  const platform::Vec2 gap = lower->anchored_position - upper->anchored_position;
  const platform::Vec2 size = upper->size_delta;
  if (std::fabs(gap.x) >= size.x || gap.y >= size.y) return;
  const float push = size.y - gap.y + platform::Theme::space_xs;
  const float top = upper->screen_rect().y;
  if (top - push >= NameLabelsTop) {
    upper->anchored_position.y -= push;
  } else {
    lower->anchored_position.y += push;
  }
}

void GameManagerPlatformJumper::SendReplayRequest() {
  request_replay();
}

void GameManagerPlatformJumper::MainMenu() {
  if (auto* m = menu()) m->Replay();
}

}  // namespace qb::games::platform_jumper
