/*
 * Runs a balloon match against the computer or online: it launches balloons, keeps the clock and
 * the scores, and shows the result. Offline, StartGame starts three routines that share
 * `is_game_playing`, `time` and the list of live balloons. Online, StartGame_Multiplayer resets
 * both devices, and begin_play then lets the master client alone spawn, count down and score, with
 * RPCs carrying the results to both. Each clock ends in Check_Game_Results, and routines are
 * started and stopped by name, so those names have to agree throughout.
 */
#include "games/balloon_pop/GamePlay.h"

#include <algorithm>

#include "games/balloon_pop/Balloon.h"
#include "games/balloon_pop/MainMenuScript.h"
#include "party/ResultBoard.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "shell/ProfileKeys.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiRefs.h"
#include "shell/Soundmanager.h"

namespace qb::games::balloon_pop {

using platform::GameObject;
using platform::hide;
using platform::set_text;
using platform::show;
using platform::to_text;

namespace {

// Both picture lists need at least this many entries. With fewer, a balloon offline keeps its
// template's picture, and online initMPbaloon refuses the colour.
constexpr int kColours = 4;                 // r is drawn from 0 to 3
constexpr float kOpponentMinWait = 0.5f;    // seconds between the computer's moves
constexpr float kOpponentMaxWait = 1.5f;
constexpr float kResultDelaySeconds = 2.0f;  // online: from the clock's 0 to the dialog
constexpr float kSwell = 1.2f;               // Scale_Object's peak scale
constexpr float kSwellSeconds = 0.2f;        // each half of Scale_Object

party::FlowTraits balloon_pop_flow() {
  party::FlowTraits t = party::FlowTraits::own();
  t.request_clears = party::FlowTraits::RequestClears::GameplayOnly;
  t.after_reject = party::FlowTraits::AfterReject::MenuReplayAtOnce;
  t.request_hides_results_panel = false;  // no ResultsPanel: its own result dialogs
  return t;
}

// The text inside a name area (the nickname goes there online).
Ref<platform::Text> text_in(const PanelRef& panel) {
  // Gives an empty Ref when the panel or its text is missing.
  GameObject* o = panel.get();
  auto* t = o ? o->get_component_in_children<platform::Text>(true) : nullptr;
  return t ? t->ref<platform::Text>() : Ref<platform::Text>{};
}

}  // namespace

GamePlay::GamePlay() : MatchFlow(balloon_pop_flow()) {}

void GamePlay::awake() {
  MatchFlow::awake();
  register_instance(this);
  // A scene without a network view skips the registrations and can still play offline.
  if (auto* v = view()) {
    register_start_rpc("StartGame_Multiplayer", this, &GamePlay::StartGame_Multiplayer);
    v->register_rpc("UpdateTime_MP", this, &GamePlay::UpdateTime_MP);
    v->register_rpc("AddUpdatedScore", this, &GamePlay::AddUpdatedScore);
  }
  if (auto* a = ads()) a->show_banner();
}

MainMenuScript* GamePlay::main_menu() const { return instance<MainMenuScript>(); }

// Null for any number other than 1 or 2; callers have to check.
int* GamePlay::score_of(int player_number) {
  if (player_number == 1) return &Player_1_Score;
  if (player_number == 2) return &Player_2_Score;
  return nullptr;
}

std::string GamePlay::result_value(int player_number) {
  const int* score = score_of(player_number);
  return score ? std::to_string(*score) : std::string();
}

// `winner` is a player number, 1 or 2, or 0 for a draw. Offline, the user is row 1 and the
// computer row 2.
void GamePlay::write_dialog_board(GameObject& dialog, int winner) {
  auto* board = dialog.get_component_in_children<party::ResultBoard>(true);
  if (!board) return;
  if (IsMP) {
    write_result_board(*board, winner);
    return;
  }
  board->show_rows(party::ResultBoard::Row{shell::nickname(device().settings()), std::to_string(user_score), winner == 1},
                   party::ResultBoard::Row{"Computer", std::to_string(opponent_score), winner == 2});
}

void GamePlay::stop_match_routines() {
  // These strings must match the ones given to start_routine. A new match routine has to be added
  // here, or it would survive a restart.
  for (const char* name : {"GenerateBalloons", "GameTimer", "ComputerOpponent", "CountDown",
                           "GenerateBalloonsMP", "GameTimerMP", "DelayedResultsForMP"}) {
    stop_routine(name);
  }
}

// --- single player ------------------------------------------------------------------------------

void GamePlay::StartGame() {
  begin_match();  // the single-player match opens like an online one
  IsMP = shell::online(device().settings());
  if (!IsMP) {
    if (auto* m = main_menu()) {
      hide(m->Player_1Name);
      hide(m->Player_2Name);
    }
  }
  // A restart within a second of the results would otherwise leave the last match's generation
  // and opponent running beside the new ones; and the balloons the last match lost at the top
  // would keep thinning the computer's picks.
  stop_match_routines();
  std::erase_if(instantiated_balloons, [](const Ref<GameObject>& b) { return !b; });
  // Set before the routines start, since GenerateBalloons and ComputerOpponent end at once when it
  // is false.
  is_game_playing = true;
  start_routine("GenerateBalloons", GenerateBalloons());
  start_routine("GameTimer", GameTimer());
  start_routine("ComputerOpponent", ComputerOpponent());
}

platform::Vec3 GamePlay::random_spawn_position() {
  if (instantiating_positions.empty()) return platform::Vec3{0.0f};
  // The upper bound is exclusive, so the result is always a valid index; the empty list was
  // handled above because it has none.
  const int i = device().random().range(0, static_cast<int>(instantiating_positions.size()));
  GameObject* p = instantiating_positions[static_cast<size_t>(i)].get();
  return p ? p->transform().position() : platform::Vec3{0.0f};
}

void GamePlay::dress_and_launch(GameObject& balloon, int color, float seconds) {
  auto* b = balloon.get_component<Balloon>();
  const auto i = static_cast<size_t>(color);
  // A colour outside either list leaves the pictures as they are, but the balloon is still
  // launched below.
  if (b && color >= 0 && i < ballon_sp.size() && i < balloon_pintch_sp.size()) {
    b->dress(ballon_sp[i], balloon_pintch_sp[i]);
  }
  auto* tweens = device().subsystem<platform::Tweens>();
  GameObject* top = final_pos.get();
  // The time is for the whole way up to `final_pos`, so balloons with the same start height and a
  // shorter time rise faster.
  if (tweens && top) tweens->move_y(balloon, top->transform().position().y, seconds);
}

// Each run makes one balloon and then starts the routine again under the same name. The flag is
// read only at the start of a run, so a wait already under way when the clock ends still yields
// one last balloon.
platform::Routine GamePlay::GenerateBalloons() {
  if (!is_game_playing) co_return;
  co_await platform::wait_seconds(device().random().range(min_time, max_time));
  GameObject* parent = ballons_parent.get();
  platform::Vec3 at = random_spawn_position();
  // The spawn points are in world space, while the new balloon is placed under `parent`, so the
  // point is converted to the parent's space first.
  if (parent) at = parent->transform().inverse_transform_point(at);
  if (GameObject* b = device().instantiate(balloon_sample, at, platform::Quat{1, 0, 0, 0}, parent)) {
    b->transform().set_local_scale(platform::Vec3{1.0f});
    // The list feeds the computer's picks, and unlist removes balloons from it when they score.
    instantiated_balloons.push_back(b->ref());
    r = device().random().range(0, kColours);
    dress_and_launch(*b, r, device().random().range(kMinRiseSeconds, kMaxRiseSeconds));
  }
  start_routine("GenerateBalloons", GenerateBalloons());
}

platform::Routine GamePlay::GameTimer() {
  for (;;) {
    // Tested before the wait: from time = 1 the routine waits a second, writes 0, and ends the
    // match on the next turn of the loop without another wait.
    if (time <= 0) {
      is_game_playing = false;
      Check_Game_Results();
      co_return;
    }
    co_await platform::wait_seconds(1.0f);
    --time;
    set_text(time_txt, to_text(time));
  }
}

// One move per run, after a wait of 0.5 to 1.5 s, then the routine starts itself again.
platform::Routine GamePlay::ComputerOpponent() {
  if (!is_game_playing) co_return;
  co_await platform::wait_seconds(device().random().range(kOpponentMinWait, kOpponentMaxWait));
  // Nothing on screen at its check: the computer stays idle for the rest of the match.
  if (instantiated_balloons.empty()) co_return;
  const int pick = device().random().range(0, static_cast<int>(instantiated_balloons.size()));
  GameObject* target = instantiated_balloons[static_cast<size_t>(pick)].get();
  // A dead entry (the balloon left at the top) or one already popping is a missed move.
  if (auto* b = target ? target->get_component<Balloon>() : nullptr; b && !b->popped()) {
    // The point is counted when the pop has finished, not when the computer picks. By then this
    // object may be gone, hence the Ref.
    b->pop(true, [self = ref<GamePlay>()](GameObject& o) {
      GamePlay* g = self.get();
      if (!g) return;
      ++g->opponent_score;
      g->show_score(g->opponent_socre_txt, g->opponent_score);
      // Unlisting comes before the destroy, because unlist finds the entry by comparing live
      // object addresses.
      g->unlist(o);
      g->device().destroy(o);
    });
    if (auto* s = sound_manager.get()) s->play_user_click();
  }
  start_routine("ComputerOpponent", ComputerOpponent());
}

void GamePlay::show_score(const TextRef& text, int score) {
  set_text(text, to_text(score));
  if (GameObject* o = text.get() ? &text.get()->game_object() : nullptr) Scale_Object(*o);
}

// Returns whether the balloon was still listed, which addScore uses to decide if a pop counts.
bool GamePlay::unlist(const GameObject& balloon) {
  auto it = std::find_if(instantiated_balloons.begin(), instantiated_balloons.end(),
                         [&](const Ref<GameObject>& b) { return b.get() == &balloon; });
  if (it == instantiated_balloons.end()) return false;
  instantiated_balloons.erase(it);
  return true;
}

// Called by the balloon's pop once its animation is over, so the score follows the tap by about
// 0.4 s.
void GamePlay::user_tapped_this_balloon(GameObject& obj) {
  if (auto* s = sound_manager.get()) s->play_user_click();
  ++user_score;
  show_score(user_score_txt, user_score);
  unlist(obj);
  device().destroy(obj);
}

void GamePlay::Check_Game_Results() {
  // Online, the dialog waits in a routine so that late pops can arrive; offline it opens straight
  // away.
  if (IsMP) {
    start_routine("DelayedResultsForMP", DelayedResultsForMP());
    return;
  }
  show(RestartGameButton_Lose);
  show(RestartGameButton_Win);
  // A tie is a loss against the computer.
  const PanelRef& dialog = user_score > opponent_score ? level_clear_dialogue : level_fail_dialogue;
  show(dialog);
  if (GameObject* d = dialog.get()) {
    write_dialog_board(*d, user_score > opponent_score ? 1 : 2);
    Scale_Object(*d);
  }
}

void GamePlay::Scale_Object(GameObject& ob) {
  auto* tweens = device().subsystem<platform::Tweens>();
  if (!tweens) return;
  // A second swell while one runs starts from where the first got to.
  tweens->cancel_all(ob);
  // Swells to 1.2 and returns to 1, 0.2 s each way. The end scale is fixed at 1, so an interrupted
  // swell does not leave the object enlarged.
  tweens->sequence({tweens->scale(ob, {kSwell, kSwell, 1.0f}, kSwellSeconds),
                    tweens->scale(ob, {1.0f, 1.0f, 1.0f}, kSwellSeconds)});
}

void GamePlay::Replay() {
  if (IsMP) {
    // Online, a replay is only requested here; the clock and scores are left alone until the
    // replay goes ahead.
    request_replay();
    return;
  }
  hide(level_clear_dialogue);
  hide(level_fail_dialogue);
  // Has to come before StartGame: with `time` still at 0, GameTimer would end the new match
  // immediately.
  time = kMatchSeconds;
  user_score = 0;
  opponent_score = 0;
  set_text(time_txt, to_text(time));
  set_text(user_score_txt, to_text(user_score));
  set_text(opponent_socre_txt, to_text(opponent_score));
  StartGame();
}

// --- online -------------------------------------------------------------------------------------

void GamePlay::StartGameMP() {
  IsMP = shell::online(device().settings());
  // Sent to all, this device included, so both devices do their reset in the same handler.
  if (auto* v = view()) v->rpc("StartGame_Multiplayer", platform::RpcTarget::All);
}

void GamePlay::StartGame_Multiplayer() {
  if (auto* a = ads()) a->hide_banner();
  hide(level_clear_dialogue);
  hide(level_fail_dialogue);
  hide(level_Draw_dialogue);
  // Rearms the result dialog; left true, DelayedResultsForMP would return at once in the next
  // match.
  ResultShown = false;
  Player_1_Score = 0;
  Player_2_Score = 0;
  time = kMatchSeconds;
  IsMP = true;
  is_game_playing = true;
  // Player 1's score uses the same text field on both devices, so the fields follow player numbers
  // and not "mine" and "theirs".
  Player_1_ScoreText = user_score_txt;
  Player_2_ScoreText = opponent_socre_txt;
  stop_match_routines();
  if (auto* m = main_menu()) {
    m->UiUpdateCall("Gameplay");
    show(m->Player_1Name);
    show(m->Player_2Name);
    write_names_by_actor(text_in(m->Player_1Name), text_in(m->Player_2Name));
  }
  // Only the countdown starts here. Balloons and the clock wait for begin_play, and
  // `is_game_playing` is already true by then.
  start_routine("CountDown", in_game_countdown());
}

void GamePlay::begin_play() {
  // The other device starts no routines: its balloons come through the network and its clock
  // through UpdateTime_MP.
  if (!is_master()) return;
  start_routine("GenerateBalloonsMP", GenerateBalloonsMP());
  start_routine("GameTimerMP", GameTimerMP());
}

platform::Routine GamePlay::GenerateBalloonsMP() {
  if (!is_game_playing) co_return;
  co_await platform::wait_seconds(device().random().range(min_time, max_time));
  auto* n = net();
  // Created by template name and without a parent; Balloon::start attaches each copy to the
  // balloons' parent on its own device.
  GameObject* b = n ? n->instantiate(balloon_sample_MP.name, random_spawn_position(), platform::Quat{1, 0, 0, 0})
                    : nullptr;
  if (b) {
    // Only the master client fills the list online, which is why only it can decide whether a pop
    // scores.
    instantiated_balloons.push_back(b->ref());
    r = device().random().range(0, kColours);
    const float rise = device().random().range(kMinRiseSeconds, kMaxRiseSeconds);
    if (auto* v = b->get_component<platform::NetworkView>()) {
      // Colour and rise time are drawn once and sent to both devices, so the two copies look and
      // move alike.
      v->rpc("initMPbaloon", platform::RpcTarget::All, r, rise);
    }
  }
  start_routine("GenerateBalloonsMP", GenerateBalloonsMP());
}

platform::Routine GamePlay::GameTimerMP() {
  for (;;) {
    if (time <= 0) co_return;
    // Counts before it waits, unlike GameTimer: from time = 3 it sends 2 at once, 1 after a second
    // and 0 after two.
    --time;
    if (auto* v = view()) v->rpc("UpdateTime_MP", platform::RpcTarget::All, time);
    co_await platform::wait_seconds(1.0f);
  }
}

void GamePlay::UpdateTime_MP(int x) {
  set_text(time_txt, to_text(x));
  // The 0 sent by the master client ends the match on each device, so the other one needs no timer
  // of its own.
  if (x <= 0) {
    is_game_playing = false;
    Check_Game_Results();
  }
}

void GamePlay::addScore(int PlayerNUM, GameObject& tapedBaloon) {
  if (auto* s = sound_manager.get()) s->play_user_click();
  if (!is_master()) {
    // The master client counts; this copy has done its part once its pop has played.
    device().destroy(tapedBaloon);
    return;
  }
  // Each balloon is listed once, so a pop that reaches here twice still scores once.
  const bool listed = unlist(tapedBaloon);
  // Comes after unlist, which needs the live object, and also runs for an unlisted balloon so that
  // no popped copy stays behind.
  device().destroy(tapedBaloon);
  if (listed) {
    // The score itself changes in AddUpdatedScore, on the master client too, so both devices count
    // from the same calls.
    if (auto* v = view()) v->rpc("AddUpdatedScore", platform::RpcTarget::All, PlayerNUM);
  }
}

void GamePlay::AddUpdatedScore(int PlayerNUM) {
  if (PlayerNUM == 2) {
    ++Player_2_Score;
    // Falls back to the scene's text when StartGame_Multiplayer has not assigned the field.
    if (!Player_2_ScoreText) Player_2_ScoreText = opponent_socre_txt;
    set_text(Player_2_ScoreText, to_text(Player_2_Score));
  } else if (PlayerNUM == 1) {
    ++Player_1_Score;
    if (!Player_1_ScoreText) Player_1_ScoreText = user_score_txt;
    set_text(Player_1_ScoreText, to_text(Player_1_Score));
  } else {
    log().warn("AddUpdatedScore: player number {} ignored", PlayerNUM);
  }
}

platform::Routine GamePlay::DelayedResultsForMP() {
  // Lets one result through per match, even if a clock value of 0 arrives twice.
  if (ResultShown) co_return;
  ResultShown = true;
  if (auto* a = ads()) a->show_banner();
  co_await platform::wait_seconds(kResultDelaySeconds);
  // Pops that land in these two seconds still count.
  const bool master = is_master();
  // Player 1 is the master client. At 5 to 3 the master sees the win dialog and the other device
  // the loss dialog, while both boards mark player 1 as the winner.
  const int mine = master ? Player_1_Score : Player_2_Score;
  const int theirs = master ? Player_2_Score : Player_1_Score;
  const PanelRef& dialog = mine > theirs    ? level_clear_dialogue
                           : mine == theirs ? level_Draw_dialogue
                                            : level_fail_dialogue;
  show(dialog);
  if (GameObject* d = dialog.get()) {
    write_dialog_board(*d, Player_1_Score > Player_2_Score ? 1 : Player_2_Score > Player_1_Score ? 2 : 0);
    Scale_Object(*d);
  }
  // Reported only after the dialog is up and filled in.
  results_shown();
}

void GamePlay::OnDisconnected(const std::string& cause) {
  // Read before the base class handles the disconnect, since that may change the match state.
  const bool in_match = match_state() == MatchState::Playing || match_state() == MatchState::Over;
  MatchFlow::OnDisconnected(cause);
  if (!IsMP || !in_match) return;
  is_game_playing = false;
  // This also cancels a result dialog still waiting out its delay, so it cannot open over the
  // message about the lost connection.
  stop_match_routines();
  auto* m = main_menu();
  if (!m) return;
  // Both replay panels concern an opponent who can no longer answer, so they give way to the panel
  // shown below.
  hide(m->WaotingForReplayResponse);
  hide(m->ReplayRequestRecieved);
  // The rejection panel's card has the leave button (the menu's Replay: back to a fresh scene).
  set_text(text_in(m->ReplayRequestRejected), "The connection\nwas lost.");
  show(m->ReplayRequestRejected);
}

void GamePlay::on_replay_confirmed() {
  hide(level_clear_dialogue);
  hide(level_fail_dialogue);
  time = kMatchSeconds;
  // Only the displayed scores are cleared here; the counters go back to 0 in
  // StartGame_Multiplayer.
  set_text(user_score_txt, "0");
  set_text(opponent_socre_txt, "0");
}

}  // namespace qb::games::balloon_pop
