/*
 * Runs a match as a chain of routines: StartGameStopAt9 clears the screens and starts Startgame,
 * whose countdown ends by starting StartTimer, which adds frame time until Stoped is set. Alone,
 * the time goes straight to PlayerTimeSP and ShowResults_SP. Online, it goes through the
 * PlayersTimes_MP RPC, and ShowResults_MP follows once both times are in or the other player has
 * left. The steps share Stoped, playerDone and other_left_, which Startgame resets before a new
 * stopwatch can run.
 */
#include "games/stop_at_9/StopAt9GameScript.h"

#include <cmath>
#include <cstdio>

#include "games/stop_at_9/MainMenuStopAT9.h"
#include "platform/ui/UiRefs.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "shell/ProfileKeys.h"

namespace qb::games::stop_at_9 {

using platform::hide;
using platform::set_text;
using platform::show;
using platform::to_text;

namespace {
constexpr float kGoal = 9.0f;          // seconds
constexpr float kSingleWinWithin = 0.5f;  // seconds from the goal that still win alone
}  // namespace

StopAt9GameScript::StopAt9GameScript() : MatchFlow(party::FlowTraits::own()) {}

std::string StopAt9GameScript::result_value(int player_number) {
  // After the other player left only the stayer's own stop is known.
  if (ISMP && other_left_ && playerDone < 2 && player_number != playerNumber) return {};
  // The sign is dropped, so early and late stops read alike: 8.8 s gives "0.200 s off".
  const float off = std::abs((player_number == 1 ? Player_1_Time : Player_2_Time) - kGoal);
  char line[32];
  std::snprintf(line, sizeof line, "%.3f s off", static_cast<double>(off));
  return line;
}

std::string StopAt9GameScript::result_target(int winner) {
  // The 0.5 in this text repeats kSingleWinWithin and has to change with it.
  if (!ISMP) return "Within 0.5 s of 9 seconds wins";
  // ShowResults_MP uses -1 when the other player left: no distances were compared, so no rule is
  // named.
  if (winner < 0) return {};
  return "Closest to 9 seconds wins";
}

void StopAt9GameScript::awake() {
  MatchFlow::awake();
  if (auto* v = view()) {
    register_start_rpc("StartGameStopAt9", this, &StopAt9GameScript::StartGameStopAt9);
    v->register_rpc("PlayersTimes_MP", this, &StopAt9GameScript::PlayersTimes_MP);
  }
}

void StopAt9GameScript::start() {
  if (auto* a = ads()) a->show_banner();
}

void StopAt9GameScript::StartMPGame() {
  if (auto* v = view()) v->rpc("StartGameStopAt9", platform::RpcTarget::All);
}

void StopAt9GameScript::StartGameStopAt9() {
  auto* m = instance<MainMenuStopAT9>();
  if (!m) return;
  begin_match();  // alone as well as online: the last match ends here, whatever it left running
  if (auto* a = ads()) a->hide_banner();
  for (const auto* p : {&m->CountDownpanel, &m->ResultsPanel, &m->YoulosePanel, &m->YouWinPanel,
                        &m->DrawPanel, &m->CountDownTimerObject}) {
    hide(*p);
  }
  set_text(m->CountDownText, "0");
  hide(m->ResultsPanel);
  set_text(m->ResultsText, "");
  set_text(m->Player_1_TimeText, "0");
  set_text(m->Player_2_TimeText, "0");
  ISMP = shell::online(device().settings());
  if (ISMP) m->UiUpdateCall("Gameplay");
  write_names();
  start_routine("Startgame", Startgame());
}

platform::Routine StopAt9GameScript::Startgame() {
  auto* m = instance<MainMenuStopAT9>();
  // A stop pressed before the match is forgotten here. One pressed during the countdown stays set,
  // so StartTimer skips its loop and reports 0.
  Stoped = false;
  playerDone = 0;
  other_left_ = false;
  float TempTimer = 3.0f;
  if (m) {
    show(m->CountDownTimerObject);
    set_text(m->CountDownText, to_text(TempTimer));
  }
  // Shows 3, 2 and 1 for a second each; with the half second of "GO" the stopwatch starts 3.5 s
  // after this routine. The menu is looked up again after each wait instead of being kept across
  // it.
  while (TempTimer > 0.0f) {
    if ((m = instance<MainMenuStopAT9>())) set_text(m->CountDownText, to_text(TempTimer));
    TempTimer -= 1.0f;
    co_await platform::wait_seconds(1.0f);
  }
  if ((m = instance<MainMenuStopAT9>())) set_text(m->CountDownText, "GO");
  co_await platform::wait_seconds(0.5f);
  if ((m = instance<MainMenuStopAT9>())) hide(m->CountDownTimerObject);
  log().debug("Starting MP Game");
  start_routine("StartTimer", StartTimer());
}

platform::Routine StopAt9GameScript::StartTimer() {
  StopAt9Timer = 0.0f;
  set_text(StopAt9TimerText, "0.000");
  while (!Stoped) {
    // The text is set before this frame's time is added, so exactly 4.0 is still shown and the
    // dashes begin on the pass after.
    set_text(StopAt9TimerText, StopAt9Timer <= 4.0f ? to_text(StopAt9Timer) : std::string("--:-----"));
    StopAt9Timer += device().time().delta_time;
    co_await platform::next_frame();
  }
  if (ISMP) {
    playerNumber = is_master() ? 1 : 2;
    // The RPC reaches this device too, so its own time is stored and counted in PlayersTimes_MP
    // just like the other player's.
    if (auto* v = view()) v->rpc("PlayersTimes_MP", platform::RpcTarget::All, playerNumber, StopAt9Timer);
  } else {
    PlayerTimeSP(StopAt9Timer);
  }
  set_text(StopAt9TimerText, to_text(StopAt9Timer));
}

// Only raises the flag: the loop in StartTimer ends on its next pass and keeps the time reached so
// far. Once that loop has ended, another press changes nothing.
void StopAt9GameScript::StopTimer() { Stoped = true; }

void StopAt9GameScript::PlayerTimeSP(float t) {
  Player_1_Time = t;
  if (auto* m = instance<MainMenuStopAT9>()) set_text(m->Player_1_TimeText, to_text(t));
  start_routine("ShowResults_SP", ShowResults_SP());
}

platform::Routine StopAt9GameScript::ShowResults_SP() {
  co_await platform::wait_seconds(1.0f);
  log().debug("Player Time Is{}", to_text(Player_1_Time));
  const std::string result = "Your Time Is \n " + to_text(Player_1_Time);
  TempR = std::abs(Player_1_Time - 9.0f);
  auto* m = instance<MainMenuStopAT9>();
  if (!m) co_return;
  // The limit itself still wins: 8.5 s is 0.5 off and shows YouWinPanel, while 8.4 s is about 0.6
  // off and shows YoulosePanel.
  show(TempR > kSingleWinWithin ? m->YoulosePanel : m->YouWinPanel);
  show(m->ResultsPanel);
  set_text(m->ResultsText, result);
  write_result_board(TempR > kSingleWinWithin ? -1 : 1);
}

void StopAt9GameScript::PlayersTimes_MP(int number, float time) {
  // Other numbers are dropped before playerDone is raised, so they cannot bring the results on
  // early.
  if (number != 1 && number != 2) {
    log().warn("PlayersTimes_MP: player number {} ignored", number);
    return;
  }
  auto* m = instance<MainMenuStopAT9>();
  if (number == 1) {
    Player_1_Time = time;
    if (m) set_text(m->Player_1_TimeText, to_text(time));
  } else {
    Player_2_Time = time;
    if (m) set_text(m->Player_2_TimeText, to_text(time));
  }
  ++playerDone;
  // The second condition serves a stayer who stops after the other player left: no second time
  // follows, so one is enough.
  if (playerDone == 2 || (other_left_ && Stoped)) start_routine("ShowResults_MP", ShowResults_MP());
}

void StopAt9GameScript::on_other_left() {
  // The other time will never come: the stayer's own stop (made or still to come) shows a result.
  if (match_state() != MatchState::Playing) return;
  other_left_ = true;
  // With StartTimer finished, the stayer's own time has been sent and the results can start. If it
  // is still running, PlayersTimes_MP starts them when that time arrives.
  if (Stoped && playerDone >= 1 && !is_routine_running("StartTimer")) {
    start_routine("ShowResults_MP", ShowResults_MP());
  }
}

platform::Routine StopAt9GameScript::ShowResults_MP() {
  if (auto* a = ads()) a->show_banner();
  co_await platform::wait_seconds(1.0f);
  log().debug("Player Time Is{}", to_text(Player_1_Time));
  auto* m = instance<MainMenuStopAT9>();
  if (!m) co_return;
  // If both times came in before the leave, this is skipped and the usual comparison below
  // decides.
  if (other_left_ && playerDone < 2) {
    // Alone in the room: the stayer's time, and the win.
    const float mine_time = playerNumber == 1 ? Player_1_Time : Player_2_Time;
    set_text(m->ResultsText, "Your Time Is : " + to_text(mine_time) + "\nYour friend left the match.");
    show(m->ResultsPanel);
    show(m->YouWinPanel);
    write_result_board(-1);
    results_shown();
    co_return;
  }
  set_text(m->ResultsText, platform::text_of(m->Player_1_NameText) + " Time Is : " + to_text(Player_1_Time) +
                               "\n" + platform::text_of(m->Player_2_NameText) + " Time Is : " +
                               to_text(Player_2_Time));
  show(m->ResultsPanel);
  P1Result = std::abs(Player_1_Time - kGoal);
  P2Result = std::abs(Player_2_Time - kGoal);
  const bool master = is_master();
  const float mine = master ? P1Result : P2Result;
  const float theirs = master ? P2Result : P1Result;
  // Each device compares from its own side. Equal distances show YouWinPanel on both with
  // DrawPanel added: 8.5 s and 9.5 s are both 0.5 off, and the board gets 0 as the winner.
  show(mine > theirs ? m->YoulosePanel : m->YouWinPanel);
  if (P1Result == P2Result) show(m->DrawPanel);
  write_result_board(P1Result < P2Result ? 1 : P2Result < P1Result ? 2 : 0);
  results_shown();
}

// Alone, a new match starts at once; online, the restart goes through request_replay instead.
void StopAt9GameScript::Replay() {
  if (!ISMP) {
    StartGameStopAt9();
    return;
  }
  request_replay();
}

void StopAt9GameScript::MainMenu() {
  if (!ISMP) {
    device().reload_scene();
    return;
  }
  // The match ends here (the scene stays): its countdown and stopwatch must not run on.
  end_match();
  auto* n = net();
  if (n && n->in_room()) n->leave_room(true);
  if (auto* m = instance<MainMenuStopAT9>()) m->UiUpdateCall("MultiplayerMainMenu");
}

}  // namespace qb::games::stop_at_9
