/*
 * Runs a Tap bird match from the countdown to the result, alone or online. Alone, Inite_SP resets
 * the state, makes the bird and starts the countdown, and EndGame_SP brings up the result after a
 * delay. Online the master's Inite_MP drives both devices through RPCs, and the handlers do the
 * work on the master too, so both follow one path. GameStarted, IsMp and end_seen_ are shared by
 * both modes and are reset at each start. Old birds must be cleared before a new one is made,
 * since the start calls reach each bird found in the scene.
 */
#include "games/tap_bird/TapBirdGameplay.h"

#include <string>
#include <vector>

#include "games/tap_bird/JumpButton.h"
#include "games/tap_bird/MainMenuTapBird.h"
#include "games/tap_bird/RingsGenerator_TapBird.h"
#include "games/tap_bird/Tapbird_Player.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"

namespace qb::games::tap_bird {

using platform::hide;
using platform::RpcTarget;
using platform::set_text;
using platform::show;

namespace {
party::FlowTraits tap_bird_flow() {
  party::FlowTraits t = party::FlowTraits::own();
  t.request_clears = party::FlowTraits::RequestClears::ResultPanels;
  t.after_reject = party::FlowTraits::AfterReject::LeaveRoomAndReloadAtOnce;
  // Each device sees the end; the master settles the outcome from its copy of the ring counts.
  t.announce = party::FlowTraits::Announce::ByScores;
  return t;
}
}  // namespace

TapBirdGameplay::TapBirdGameplay() : MatchFlow(tap_bird_flow()) {}

// The strings are the link between sender and receiver: each must equal the name used in the rpc
// call, or the message finds no handler. Registering the instance is what lets the bot find this
// object through the device.
void TapBirdGameplay::awake() {
  MatchFlow::awake();
  register_instance(this);
  if (auto* v = view()) {
    register_start_rpc("initMP", this, &TapBirdGameplay::initMP);
    v->register_rpc("MPcointDown", this, &TapBirdGameplay::MPcointDown);
    v->register_rpc("StartrPlayer_MP", this, &TapBirdGameplay::StartrPlayer_MP);
    v->register_rpc("UpdateMP_Score", this, &TapBirdGameplay::UpdateMP_Score);
    v->register_rpc("EndGameRPC", this, &TapBirdGameplay::EndGameRPC);
  }
}

void TapBirdGameplay::start() {
  if (auto* a = ads()) a->show_banner();
}

// Outside a room there is nobody else to send, so the answer is yes. Sender 0 and this device's
// own number both count as a local call, which is right only if this device is the master. A
// sender no longer in the player list is refused.
bool TapBirdGameplay::from_master() const {
  auto* v = view();
  auto* n = net();
  if (!v || !n || !n->in_room()) return true;
  const int sender = v->last_sender();
  if (sender == 0 || sender == n->local_actor()) return n->is_master_client();
  for (const platform::Player& p : n->player_list()) {
    if (p.actor_number == sender) return p.is_master_client;
  }
  return false;
}

bool TapBirdGameplay::from_player(int p) const {
  auto* v = view();
  auto* n = net();
  if (!v || !n || !n->in_room()) return true;
  const int sender = v->last_sender();
  const bool sender_is_master = [&] {
    if (sender == 0 || sender == n->local_actor()) return n->is_master_client();
    for (const platform::Player& q : n->player_list()) {
      if (q.actor_number == sender) return q.is_master_client;
    }
    return false;  // gone: then it was not the master either
  }();
  return (p == 1) == sender_is_master;
}

// Hands out the live counter, not a copy, so a caller can read or change it; a number other than 1
// or 2 gives null, which the caller has to check.
int* TapBirdGameplay::score_of(int player_number) {
  if (player_number == 1) return &Player_1_Score;
  if (player_number == 2) return &Player_2_Score;
  return nullptr;
}

// Removal is immediate because both starts create a new bird soon after, and a leftover would be
// found again when the countdown ends and be started with it.
void TapBirdGameplay::clear_birds() {
  for (Tapbird_Player* b : scene().find_components<Tapbird_Player>(true))
    device().destroy_immediate(b->game_object());
}

// --- alone ------------------------------------------------------------------------------------------

void TapBirdGameplay::Inite_SP() {
  auto* m = instance<MainMenuTapBird>();
  end_match();  // a replay: the last flight's countdown and result call stop here
  clear_birds();
  end_seen_ = false;
  GameStarted = false;
  // While this is false own_number() answers 1 and Replay starts a new flight at once.
  IsMp = false;
  Player_1_Score = 0;
  if (m) {
    hide(m->ResultsPanel);
    hide(m->YouWinPanel);
    hide(m->YoulosePanel);
    hide(m->DrawPanel);
    set_text(m->Player_1_ScoreText, "0");
    write_names();
  }
  // Without a template the pointer is null: the error is logged and no countdown begins, so
  // GameStarted stays false.
  platform::GameObject* bird = device().instantiate(Bird_SP, Player_1_SparnPoint);
  if (m) m->UiUpdateCall("Gameplay");
  if (auto* b = bird ? bird->get_component<Tapbird_Player>() : nullptr) {
    start_routine("StartSP", StartSP(b->ref<Tapbird_Player>()));
  } else {
    log().error("Tap bird: no bird template '{}'", Bird_SP.name);
  }
  if (auto* rings = instance<RingsGenerator_TapBird>()) rings->GenerateRings_SP();
}

// The routine lives for five seconds, in which the bird can be destroyed, so it holds a Ref and
// asks for the menu anew after each wait. It shows 5, 4, 3, 2, 1 for a second each; GameStarted is
// set before the bird is told to start.
platform::Routine TapBirdGameplay::StartSP(Ref<Tapbird_Player> p) {
  if (auto* m = instance<MainMenuTapBird>()) {
    show(m->CountDownTimerObject);
    set_text(m->CountDownText, "0");
  }
  int timer = kCountdownSeconds;
  while (timer > 0) {
    if (auto* m = instance<MainMenuTapBird>()) set_text(m->CountDownText, std::to_string(timer));
    --timer;
    co_await platform::wait_seconds(1.0f);
  }
  if (auto* m = instance<MainMenuTapBird>()) hide(m->CountDownTimerObject);
  GameStarted = true;
  if (auto* bird = p.get()) bird->StartPlayer();
}

void TapBirdGameplay::AddScoreSP(int /*x: every ring is one point*/) {
  Player_1_Score += 1;
  if (auto* m = instance<MainMenuTapBird>()) set_text(m->Player_1_ScoreText, std::to_string(Player_1_Score));
}

// A second call is ignored, so only one result is scheduled. finished() is true from here on, two
// seconds before the panel appears.
void TapBirdGameplay::EndGame_SP() {
  if (end_seen_) return;
  end_seen_ = true;
  invoke("GameEnded", kResultsDelaySP, [this] { GameEnded(); });
}

void TapBirdGameplay::GameEnded() {
  show_single_player_result();
}

void TapBirdGameplay::show_single_player_result() {
  auto* m = instance<MainMenuTapBird>();
  if (!m) return;
  // Five rings win and four lose; the texts below name the same number in words, so they must
  // follow a change of kRingsToWinAlone.
  const bool won = Player_1_Score >= kRingsToWinAlone;
  hide(m->YouWinPanel);
  hide(m->YoulosePanel);
  hide(m->DrawPanel);
  show(won ? m->YouWinPanel : m->YoulosePanel);
  const std::string rings = Player_1_Score == 1 ? "1 ring" : std::to_string(Player_1_Score) + " rings";
  set_text(m->ResultsText,
           rings + "\n" + (won ? std::string("5 or more: well flown!") : "5 to win. Try again!"));
  show(m->ResultsPanel);
  results_shown();
}

// --- online -----------------------------------------------------------------------------------------

void TapBirdGameplay::Inite_MP() {
  // Only the master runs the start. The other device gets its part through initMP and the
  // countdown messages, so two countdowns never compete.
  if (!is_master()) return;
  // The course first, so that the other device has it before its bird starts.
  if (auto* rings = instance<RingsGenerator_TapBird>()) rings->GenerateRings_MP();
  if (auto* v = view()) v->rpc("initMP", RpcTarget::All);
  start_routine("StartMP", StartMP());
}

// Sends 5, 4, 3, 2, 1 a second apart and then the start. GameStarted is not set here: the master
// gets its own start message like the other device and sets it in the handler.
platform::Routine TapBirdGameplay::StartMP() {
  int timer = kCountdownSeconds;
  while (timer > 0) {
    if (auto* m = instance<MainMenuTapBird>()) set_text(m->CountDownText, std::to_string(timer));
    if (auto* v = view()) v->rpc("MPcointDown", RpcTarget::All, timer);
    --timer;
    co_await platform::wait_seconds(1.0f);
  }
  if (auto* v = view()) v->rpc("StartrPlayer_MP", RpcTarget::All);
}

void TapBirdGameplay::initMP() {
  if (auto* a = ads()) a->hide_banner();
  Player_1_Score = 0;
  Player_2_Score = 0;
  GameStarted = false;
  // Has to be set before own_number() is asked below: while it is false that method returns 1, and
  // both devices would make player one's bird.
  IsMp = true;
  end_seen_ = false;
  auto* m = instance<MainMenuTapBird>();
  if (m) {
    show(m->Player_2NameOBJ);
    set_text(m->Player_1_ScoreText, "0");
    set_text(m->Player_2_ScoreText, "0");
    write_names();
    for (const auto* p : {&m->YoulosePanel, &m->YouWinPanel, &m->DrawPanel, &m->ReplayRequestRecieved,
                          &m->ReplayRequestRejected, &m->WaotingForReplayResponse, &m->ResultsPanel}) {
      hide(*p);
    }
    m->UiUpdateCall("Gameplay");
  }
  // The last match's birds go first: this device's own (the relay forgets it) and the copy of
  // the other's, which its owner may have removed only on its own screen.
  clear_birds();
  auto* n = net();
  if (!n) return;
  // Each device creates only its own bird, through the network service. The first spawns at y 0.8
  // and the second at 0.1, so the two circles of radius 0.22 do not overlap at the start.
  const bool first = own_number() == 1;
  const platform::Vec3 at = first ? Player_1_SparnPoint : Player_2_SparnPoint;
  const std::string& name = first ? Bird_MP_p1.name : Bird_MP_p2.name;
  if (!n->instantiate(name, at, platform::Quat{1, 0, 0, 0}))
    log().error("Tap bird: no bird template '{}'", name);
}

// Nothing to do if no match is running, if the birds already fly, or if this device's own
// countdown goes on. The replacement runs under the name "StartMP", so the same check also
// prevents a second one.
void TapBirdGameplay::on_other_left() {
  if (match_state() != MatchState::Playing || GameStarted || is_routine_running("StartMP")) return;
  start_routine("StartMP", CountDownAlone());
}

// Counts from 5 again, whatever second the other device had reached, and does locally what the
// countdown and start messages would have done.
platform::Routine TapBirdGameplay::CountDownAlone() {
  for (int timer = kCountdownSeconds; timer > 0; --timer) {
    if (auto* m = instance<MainMenuTapBird>()) {
      show(m->CountDownTimerObject);
      set_text(m->CountDownText, std::to_string(timer));
    }
    co_await platform::wait_seconds(1.0f);
  }
  if (auto* m = instance<MainMenuTapBird>()) hide(m->CountDownTimerObject);
  GameStarted = true;
  for (Tapbird_Player* b : scene().find_components<Tapbird_Player>()) b->StartPlayer();
}

void TapBirdGameplay::MPcointDown(int x) {
  if (!from_master() || match_state() != MatchState::Playing) {
    log().warn("MPcointDown ignored: not from the master client, or no match under way");
    return;
  }
  // The sender's loop ends after 1, so 0 is not a valid second; only 1 to 5 reach the screen.
  if (x < 1 || x > kCountdownSeconds) {
    log().warn("MPcointDown: {} is no countdown second; ignored", x);
    return;
  }
  if (auto* m = instance<MainMenuTapBird>()) {
    show(m->CountDownTimerObject);
    set_text(m->CountDownText, std::to_string(x));
  }
}

void TapBirdGameplay::StartrPlayer_MP() {
  if (!from_master() || match_state() != MatchState::Playing) {
    log().warn("StartrPlayer_MP ignored: not from the master client, or no match under way");
    return;
  }
  GameStarted = true;
  for (Tapbird_Player* b : scene().find_components<Tapbird_Player>()) b->StartPlayer();
  if (auto* m = instance<MainMenuTapBird>()) hide(m->CountDownTimerObject);
}

// Nothing is added here: the message goes to this device as well, and the handler adds the point.
// Counting here too would give two points for one ring.
void TapBirdGameplay::AddScoreMP(int player, int Score) {
  if (auto* v = view()) v->rpc("UpdateMP_Score", RpcTarget::All, player, Score);
}

void TapBirdGameplay::UpdateMP_Score(int p, int s) {
  if (p != 1 && p != 2) {
    log().warn("UpdateMP_Score: player number {} ignored", p);
    return;
  }
  if (s != 1 || !from_player(p)) {
    log().warn("UpdateMP_Score({}, {}) ignored: a ring is one point, told by its bird's own device", p, s);
    return;
  }
  // A ring message that arrives once the match is over still raises the total and its label.
  if (match_state() != MatchState::Playing && match_state() != MatchState::Over) {
    log().warn("UpdateMP_Score ignored: no match under way");
    return;
  }
  // A reference, so the addition changes the member itself; s is a step, not a new total.
  int& total = p == 2 ? Player_2_Score : Player_1_Score;
  total += s;
  if (auto* m = instance<MainMenuTapBird>())
    set_text(p == 2 ? m->Player_2_ScoreText : m->Player_1_ScoreText, std::to_string(total));
}

void TapBirdGameplay::EndGameMP() {
  if (auto* v = view()) v->rpc("EndGameRPC", RpcTarget::All);
}

void TapBirdGameplay::EndGameRPC() {
  if (match_state() != MatchState::Playing) {
    log().info("EndGameRPC ignored: this match's result is already shown");
    return;
  }
  // Both birds may finish: the first end counts, the second changes nothing.
  if (end_seen_) {
    log().info("EndGameRPC: this match has already ended");
    return;
  }
  end_seen_ = true;
  if (auto* a = ads()) a->show_banner();
  // The state is untouched during this second, so ring messages sent just before the finish can
  // still be counted before the outcome is settled.
  invoke("GameEnded_MP", kResultsDelayMP, [this] { GameEnded_MP(); });
}

void TapBirdGameplay::GameEnded_MP() {
  // The base's method must be named in full: this class has a GameEnded of its own, which shows
  // the result of a flight alone.
  MatchFlow::GameEnded();
}

// --- buttons ----------------------------------------------------------------------------------------

void TapBirdGameplay::SendReplayRequest() {
  request_replay();
}

void TapBirdGameplay::Replay() {
  // IsMp still holds the mode of the last start, so the results button repeats that mode: a new
  // flight at once, or a request the other player has to answer.
  if (!IsMp) {
    Inite_SP();
    return;
  }
  SendReplayRequest();
}

void TapBirdGameplay::MainMenu() {
  // The match is ended first, so its timers cannot act during the exit. The room is left only if
  // this device is still in one, and the scene is reloaded in either mode.
  end_match();
  if (IsMp) {
    auto* n = net();
    if (n && n->in_room()) n->leave_room(true);
  }
  device().reload_scene();
}

}  // namespace qb::games::tap_bird
