/*
 * Runs a match between two players from its start RPC to its result and on to a replay or a leave,
 * where player 1 is the master client and player 2 the other device. Two state variables steer it:
 * state_ follows the match through Idle, Playing, Over and Ended, and replay_ follows the replay
 * handshake. RPC handlers first classify the sender with rpc_sender(), then check these states,
 * because messages from the two devices can cross. A start goes through begin_match(), which
 * clears the previous match, and results pass mark_over() or a leave, after which a replay can be
 * requested, accepted or rejected. Per-game differences come from traits_ and from hooks such as
 * on_results() and begin_play().
 */
#include "party/MatchFlow.h"

#include <cassert>
#include <optional>
#include <utility>

#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "party/ResultBoard.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"
#include "shell/ProfileKeys.h"

namespace qb::party {

using platform::hide;
using platform::set_text;
using platform::show;

namespace {
constexpr float kDisconnectDelaySeconds = 1.5f;  // the rejecter's request panel stays this long
}  // namespace

void MatchFlow::awake() {
  register_instance<MatchFlow>(this);
  auto* v = view();
  // Without a view nothing can be registered or sent, so awake() stops here; the later senders
  // test view() again and quietly do nothing.
  if (!v) {
    log().error("game manager '{}' has no network view: online play cannot work", game_object().name());
    return;
  }
  v->register_rpc("ReplayRequestRecieved", this, &MatchFlow::ReplayRequestRecieved);
  v->register_rpc("MP_ReplayConformed", this, &MatchFlow::MP_ReplayConformed);
  v->register_rpc("MP_ReplayRejected", this, &MatchFlow::MP_ReplayRejected);
  // AddScoreMP() sends under this name, so its messages have a handler only in games of the First
  // family.
  if (traits_.family == FlowTraits::Family::First) {
    v->register_rpc("UpdateMPscore", this, &MatchFlow::UpdateMPscore);
  }
  switch (traits_.announce) {
    case FlowTraits::Announce::None:
      break;
    // Both overloads are registered under one RPC name, and the cast picks the one whose arguments
    // match what GameEnded() sends for this trait. Only one of them is registered per game, so the
    // two devices must run with the same announce setting.
    case FlowTraits::Announce::ByScores:
      v->register_rpc("AnounceWinner", this,
                      static_cast<void (MatchFlow::*)(int, int)>(&MatchFlow::AnounceWinner));
      break;
    case FlowTraits::Announce::ByWinner:
      v->register_rpc("AnounceWinner", this,
                      static_cast<void (MatchFlow::*)(int)>(&MatchFlow::AnounceWinner));
      break;
  }
}

MenuController* MatchFlow::menu() const {
  return instance<MenuController>();
}
platform::NetworkService* MatchFlow::net() const {
  return device().subsystem<platform::NetworkService>();
}
platform::NetworkView* MatchFlow::view() const {
  return game_object().get_component<platform::NetworkView>();
}
platform::AdService* MatchFlow::ads() const {
  return device().subsystem<platform::AdService>();
}
bool MatchFlow::is_master() const {
  auto* n = net();
  return n && n->is_master_client();
}

// Counts the local player too, so 2 means that someone else is in the room. Callers use it to
// choose between asking the master and settling things alone.
bool MatchFlow::other_present() const {
  auto* n = net();
  return n && n->in_room() && n->room_player_count() >= 2;
}

// Classifies the sender of the RPC being handled. No service, actor 0 or this device's own number
// gives Local, so handlers called directly pass as local calls. The result depends on
// last_sender(), so ask for it while handling the message, not later.
MatchFlow::Sender MatchFlow::rpc_sender() const {
  auto* v = view();
  auto* n = net();
  const int actor = v ? v->last_sender() : 0;
  if (!n || actor == 0 || actor == n->local_actor()) return Sender::Local;
  // Tested before the player list, so a late message from a player whose leave was already
  // delivered gives Gone and not the Other of the fallback below.
  if (departed_.count(actor) != 0) return Sender::Gone;
  for (const platform::Player& p : n->player_list()) {
    if (p.actor_number == actor) return p.is_master_client ? Sender::Master : Sender::Other;
  }
  // Its leave is in the same batch of messages and not delivered yet: what it sent before
  // leaving still counts, as the other device's.
  return Sender::Other;
}

// --- players by position ----------------------------------------------------------------------------

std::string MatchFlow::player_name(int player_number) const {
  auto* n = net();
  if (!n || (player_number != 1 && player_number != 2)) return {};
  for (const platform::Player& p : n->player_list()) {
    // The comparison pairs position with role: for player_number 2 the right side is false, so the
    // first player who is not the master matches. A position nobody fills gives an empty name.
    if (p.is_master_client == (player_number == 1)) return p.nick_name;
  }
  return {};
}

void MatchFlow::write_names(const Ref<platform::Text>& p1, const Ref<platform::Text>& p2) {
  set_text(p1, player_name(1));
  set_text(p2, player_name(2));
}

// --- the start of a match ---------------------------------------------------------------------------

void MatchFlow::run_start_rpc() {
  if (replay_ == ReplayState::Rejected) {
    // A start that crossed this device's rejection: the rejection stands and this device leaves.
    log().info("'{}' ignored: this device rejected the replay", start_rpc_name_);
    return;
  }
  // Local and Master pass: the master's own start arrives as Local, and the other device sees the
  // same start as Master.
  if (rpc_sender() == Sender::Other || rpc_sender() == Sender::Gone) {
    log().warn("'{}' ignored: only the master client starts a match", start_rpc_name_);
    return;
  }
  // The match is opened before the game's callback runs, so whatever the callback creates belongs
  // to the new scope. The flag turns a begin_match() call made inside the callback into a no-op;
  // without it that call would end the match just begun.
  begin_match();
  in_start_rpc_ = true;
  if (start_rpc_) start_rpc_();
  in_start_rpc_ = false;
}

void MatchFlow::begin_match() {
  if (in_start_rpc_) return;  // the receiver's own call: the start RPC has just begun this match
  // The old match must go before the new scope opens, because end_match() closes whatever
  // match_scope_ holds and would otherwise close the new one.
  end_match();
  ++matches_begun_;
  match_scope_ = device().open_scope();
  // The position is stored once per match, because a master switch during play can change which
  // number this device would get. Outside a room the player is number 1.
  match_number_ = net() && net()->in_room() ? local_player_number() : 1;
  state_ = MatchState::Playing;
  replay_ = ReplayState::None;
  if (auto* m = menu()) {
    hide(m->CountDownpanel);
    hide(m->ReplayRequestRecieved);
    hide(m->WaotingForReplayResponse);
    hide(m->ReplayRequestRejected);
    hide_result_panels();
    hide(m->ResultsPanel);
    if (ResultBoard* b = m->ResultsBoard.get()) b->clear();
  }
}

// Stops everything the match set going and closes its scope. Playing and Over become Ended, while
// Idle stays Idle, which keeps games that never open a match through the flow on their own
// branches of the handshake. replay_ is left alone, so callers set it themselves.
void MatchFlow::end_match() {
  stop_all_routines();
  cancel_all_invokes();
  close_match_scope();
  if (state_ == MatchState::Playing || state_ == MatchState::Over) state_ = MatchState::Ended;
  if (auto* m = menu()) hide(m->CountDownTimerObject);
}

void MatchFlow::close_match_scope() {
  // The member is zeroed before the close, so a repeated call passes 0 and not the same scope
  // again. Several exit paths call this one after another.
  const platform::ScopeId s = std::exchange(match_scope_, 0);
  device().close_scope(s);
}

// --- results ----------------------------------------------------------------------------------------

void MatchFlow::hide_result_panels() {
  if (auto* m = menu()) {
    hide(m->YouWinPanel);
    hide(m->YoulosePanel);
    hide(m->DrawPanel);
  }
}

// Lets one result through per match: the first caller moves the state to Over and gets true, and
// later ones get false and must show nothing.
bool MatchFlow::mark_over() {
  if (result_already_shown()) return false;
  state_ = MatchState::Over;
  return true;
}

// A request that came in during play waits as Held and is opened here once the result is up. If
// the other player left meanwhile, replay_ is Closed and nothing opens.
void MatchFlow::release_held_request() {
  if (replay_ != ReplayState::Held) return;
  replay_ = ReplayState::Requested;
  show_request_panel();
}

// Does the bookkeeping of a result without touching the result panels. Returns false when the
// match already had its result, so the caller can skip its own display.
bool MatchFlow::results_shown() {
  if (!mark_over()) return false;
  end_play_at_results();
  release_held_request();
  return true;
}

void MatchFlow::end_play_at_results() {
  // With the trait off, routines, invokes and the scope live on under the results until
  // end_match() or another exit path clears them.
  if (!traits_.results_end_match) return;
  // Play stops here: whatever the match set going or made goes with it.
  stop_all_routines();
  cancel_all_invokes();
  close_match_scope();
}

// Shows a result from scores known on this device, with no RPC. A missing menu returns before
// mark_over(), so the match does not count as over without a panel.
void MatchFlow::show_result(int player_1_score, int player_2_score) {
  auto* m = menu();
  if (!m) return;
  if (!mark_over()) {
    log().info("a second result for this match was ignored");
    return;
  }
  end_play_at_results();
  hide_result_panels();
  const bool master = is_master();
  // Scores are by position, panels by device: at 7 to 4 the master sees YouWinPanel and the other
  // device YoulosePanel. Equal scores show DrawPanel on both.
  if (player_1_score > player_2_score) {
    show(master ? m->YouWinPanel : m->YoulosePanel);
  } else if (player_2_score > player_1_score) {
    show(master ? m->YoulosePanel : m->YouWinPanel);
  } else {
    show(m->DrawPanel);
  }
  if (auto* a = ads()) a->show_banner();
  // Turns the scores into the winner code used throughout: 1 or 2 for a player, 0 for a draw.
  write_result_board(player_1_score > player_2_score ? 1 : player_2_score > player_1_score ? 2 : 0);
  release_held_request();
}

void MatchFlow::write_result_board(int winner) {
  auto* m = menu();
  if (ResultBoard* b = m ? m->ResultsBoard.get() : nullptr) write_result_board(*b, winner);
}

void MatchFlow::write_result_board(ResultBoard& board, int winner) {
  const bool alone = !shell::online(device().settings());
  std::optional<ResultBoard::Row> rows[2];
  // Offline, only row 1 is filled, with the nickname from the settings because there may be no
  // player list. A player with an empty result_value() keeps an empty optional, and a winner of 0
  // marks neither row.
  for (int n = 1; n <= (alone ? 1 : 2); ++n) {
    std::string v = result_value(n);
    if (v.empty()) continue;
    rows[n - 1] = ResultBoard::Row{alone ? shell::nickname(device().settings()) : player_name(n), std::move(v),
                                   winner == n};
  }
  board.show_rows(rows[0], rows[1]);
  board.show_target(result_target(winner));
}

std::string MatchFlow::results_text(int winner) {
  if (traits_.announce == FlowTraits::Announce::ByWinner) {
    return winner == 1 || winner == 2 ? player_name(winner) + " wins!" : std::string("Draw");
  }
  const int* p1 = score_of(1);
  const int* p2 = score_of(2);
  // Both totals are needed for the two-line text; if either is missing the text is empty and not
  // half filled.
  if (!p1 || !p2) return {};
  return player_name(1) + "  " + std::to_string(*p1) + "\n" + player_name(2) + "  " + std::to_string(*p2);
}

// Asks for the result to be announced, without showing it here. The master, or a device left
// alone, sends to All and so settles it. The other device sends to Others, which makes the master
// call GameEnded() in turn and announce its own totals to both. A missing score is sent as 0.
void MatchFlow::GameEnded() {
  assert(traits_.announce == FlowTraits::Announce::ByScores &&
         "GameEnded() is for games announced by scores");
  if (state_ == MatchState::Over || state_ == MatchState::Ended) return;
  auto* v = view();
  if (!v) return;
  const int* p1 = score_of(1);
  const int* p2 = score_of(2);
  const int a = p1 ? *p1 : 0;
  const int b = p2 ? *p2 : 0;
  if (is_master() || !other_present()) {
    v->rpc("AnounceWinner", platform::RpcTarget::All, a, b);
  } else {
    v->rpc("AnounceWinner", platform::RpcTarget::Others, a, b);
  }
}

// Takes the same route as the score version, but the master passes on the winner it was told, as
// there are no scores to compare. A draw cannot be announced this way, since 0 is refused.
void MatchFlow::GameEnded(int WinnerPlayerID) {
  assert(traits_.announce == FlowTraits::Announce::ByWinner &&
         "GameEnded(winner) is for games announced by winner");
  if (state_ == MatchState::Over || state_ == MatchState::Ended) return;
  if (WinnerPlayerID != 1 && WinnerPlayerID != 2) {
    log().warn("GameEnded: winner {} is no player number; ignored", WinnerPlayerID);
    return;
  }
  auto* v = view();
  if (!v) return;
  if (is_master() || !other_present()) {
    v->rpc("AnounceWinner", platform::RpcTarget::All, WinnerPlayerID);
  } else {
    v->rpc("AnounceWinner", platform::RpcTarget::Others, WinnerPlayerID);
  }
}

void MatchFlow::AnounceWinner(int player1Score, int player2Score) {
  const Sender from = rpc_sender();
  if (from == Sender::Gone) {
    log().warn("AnounceWinner from a device that left: ignored");
    return;
  }
  if (from == Sender::Other) {
    // The other device's finish: the master client settles it from its own copy of the scores.
    if (is_master()) GameEnded();
    return;
  }
  // Catches a local announcement on a device that should have asked the master. Alone in the room
  // it is allowed, because nobody else can settle the match.
  if (from == Sender::Local && !is_master() && other_present()) {
    log().error("AnounceWinner sent to All by a device that is not the master client: ignored");
    return;
  }
  if (result_already_shown()) {
    log().info("AnounceWinner: this match's result is already shown");
    return;
  }
  // The announced scores replace the local totals, so both devices show the same numbers even if
  // their own sums differed. This comes after the repeat check, so a late announcement cannot
  // change a result on display.
  if (int* p1 = score_of(1)) *p1 = player1Score;
  if (int* p2 = score_of(2)) *p2 = player2Score;
  show_scores();
  announce_outcome(player1Score > player2Score ? 1 : player2Score > player1Score ? 2 : 0);
}

void MatchFlow::AnounceWinner(int winnerID) {
  const Sender from = rpc_sender();
  if (from == Sender::Gone) {
    log().warn("AnounceWinner from a device that left: ignored");
    return;
  }
  if (winnerID != 1 && winnerID != 2) {
    log().warn("AnounceWinner: winner {} is no player number; ignored", winnerID);
    return;
  }
  // The winner is validated above, so the master does not relay a bad number. Its GameEnded()
  // drops the message if the match is already over.
  if (from == Sender::Other) {
    if (is_master()) GameEnded(winnerID);
    return;
  }
  if (from == Sender::Local && !is_master() && other_present()) {
    log().error("AnounceWinner sent to All by a device that is not the master client: ignored");
    return;
  }
  if (result_already_shown()) {
    log().info("AnounceWinner: this match's result is already shown");
    return;
  }
  announce_outcome(winnerID);
}

void MatchFlow::announce_outcome(int winner) {
  if (!mark_over()) return;
  // The hook runs while the match scope is still open and before the results text and board are
  // built, so what it changes in the scores still shows up in them.
  on_results(winner);
  end_play_at_results();
  if (auto* a = ads(); a && (!traits_.results_banner_on_master_only || is_master())) a->show_banner();
  auto* m = menu();
  if (!m) return;
  set_text(m->ResultsText, results_text(winner));
  write_result_board(winner);
  show(m->ResultsPanel);
  if (traits_.results_show_replay_button) show(ReplayRequestButton);
  show_outcome_panels(winner);
  // Comes last because show_request_panel() may hide ResultsPanel; released earlier, the request
  // would be covered by the results shown after it.
  release_held_request();
}

void MatchFlow::show_outcome_panels(int winner) {
  auto* m = menu();
  if (!m) return;
  hide_result_panels();
  const bool master = is_master();
  if (winner == 1) {
    show(master ? m->YouWinPanel : m->YoulosePanel);
  } else if (winner == 2) {
    show(master ? m->YoulosePanel : m->YouWinPanel);
  } else {
    show(m->DrawPanel);
  }
}

// --- the replay handshake ---------------------------------------------------------------------------

void MatchFlow::request_replay() {
  auto* m = menu();
  if (!m) return;
  // Idle passes this check, so games that do not open matches through the flow can still ask for a
  // replay.
  if (state_ == MatchState::Playing || state_ == MatchState::Ended) {
    log().info("replay request ignored: no result to replay from");
    return;
  }
  // In these states this device has already asked, or the handshake is already answered, so a
  // repeated press sends nothing.
  if (replay_ == ReplayState::Requesting || replay_ == ReplayState::Crossed ||
      replay_ == ReplayState::Accepted || replay_ == ReplayState::Restarting ||
      replay_ == ReplayState::Rejected) {
    return;
  }
  if (replay_ == ReplayState::Closed || !other_present()) {
    log().info("replay request ignored: the other player has left ({} in the room, replay {})", net() ? net()->room_player_count() : -1, static_cast<int>(replay_));
    return;
  }
  // If the other player's request is already here, the two have crossed. ReplayRequestRecieved()
  // makes the mirrored step from Requesting, so both devices can end up in Crossed, where either
  // may accept or reject.
  replay_ = replay_ == ReplayState::Requested ? ReplayState::Crossed : ReplayState::Requesting;
  show(m->WaotingForReplayResponse);
  if (auto* v = view()) v->rpc("ReplayRequestRecieved", platform::RpcTarget::Others);
  switch (traits_.request_clears) {
    case FlowTraits::RequestClears::GameplayAndResults:
      hide(m->Game_play_screen);
      hide(m->ResultsPanel);
      break;
    case FlowTraits::RequestClears::GameplayOnly:
      hide(m->Game_play_screen);
      break;
    case FlowTraits::RequestClears::ResultPanels:
      hide_result_panels();
      break;
  }
}

void MatchFlow::show_request_panel() {
  auto* m = menu();
  if (!m) return;
  if (traits_.request_hides_results_panel) hide(m->ResultsPanel);
  hide(m->Game_play_screen);
  show(m->ReplayRequestRecieved);
}

void MatchFlow::ReplayRequestRecieved() {
  if (rpc_sender() == Sender::Gone) {
    log().warn("ReplayRequestRecieved from a device that left: ignored");
    return;
  }
  switch (state_) {
    case MatchState::Idle:
      // A game that does not open its matches through the flow: shown at once.
      break;
    case MatchState::Playing:
      // This device's result is still on its way (a results animation): shown with it.
      replay_ = ReplayState::Held;
      return;
    // An answered or closed handshake is not reopened by a late request, which would otherwise
    // bring the panel back over a restart or a leave.
    case MatchState::Over:
      if (replay_ == ReplayState::Rejected || replay_ == ReplayState::Accepted ||
          replay_ == ReplayState::Restarting || replay_ == ReplayState::Closed) {
        return;
      }
      break;
    case MatchState::Ended:
      return;
  }
  replay_ = replay_ == ReplayState::Requesting ? ReplayState::Crossed : ReplayState::Requested;
  show_request_panel();
}

void MatchFlow::AcceptRequest() {
  // Idle games count as open whatever replay_ says, because AcceptRequest() and
  // MP_ReplayConformed() do not track the handshake for them.
  const bool open =
      replay_ == ReplayState::Requested || replay_ == ReplayState::Crossed || state_ == MatchState::Idle;
  if (!open || !other_present()) {
    log().info("accept ignored: no open replay request");
    if (auto* m = menu(); m && replay_ == ReplayState::Closed) hide(m->ReplayRequestRecieved);
    return;
  }
  // Accepted closes the door on a second press, which then finds no open request and sends
  // nothing.
  if (state_ != MatchState::Idle) replay_ = ReplayState::Accepted;
  if (auto* m = menu()) hide(m->ReplayRequestRecieved);
  if (auto* v = view()) v->rpc("MP_ReplayConformed", platform::RpcTarget::All);
}

// Runs on both devices after an accept, since it is sent to All. Both clear their panels, but only
// the master starts the match; the other device waits for the start RPC.
void MatchFlow::MP_ReplayConformed() {
  if (rpc_sender() == Sender::Gone) {
    log().warn("MP_ReplayConformed from a device that left: ignored");
    return;
  }
  if (state_ == MatchState::Playing || state_ == MatchState::Ended) {
    // A second accept that crossed the first: the match has already restarted (or was refused).
    log().info("MP_ReplayConformed ignored: no finished match to restart");
    return;
  }
  if (replay_ == ReplayState::Rejected || replay_ == ReplayState::Closed) {
    log().info("MP_ReplayConformed ignored: the replay was rejected");
    return;
  }
  if (auto* m = menu()) {
    hide(m->ReplayRequestRecieved);
    hide(m->ReplayRequestRejected);
    hide(m->WaotingForReplayResponse);
    hide(m->YouWinPanel);
    hide(m->YoulosePanel);
  }
  // Runs before the Restarting check below, so with two crossed accepts the hook can be called
  // twice for one handshake.
  on_replay_confirmed();
  if (state_ == MatchState::Idle) {
    if (is_master()) multiplayer_start();
    return;
  }
  // The master restarts once per handshake, however the accepts cross: the start RPC moves both
  // devices to Playing, and an accept that arrives before it finds the restart already under way.
  if (replay_ == ReplayState::Restarting) return;
  replay_ = ReplayState::Accepted;
  if (is_master()) {
    // Set before the start is sent: begin_match() resets replay_ to None, and if the start is
    // handled at once, setting Restarting afterwards would leave the new match with a stale
    // handshake.
    replay_ = ReplayState::Restarting;
    multiplayer_start();
  }
}

void MatchFlow::RejectRequest() {
  const bool open =
      replay_ == ReplayState::Requested || replay_ == ReplayState::Crossed || state_ == MatchState::Idle;
  if (!open) {
    log().info("reject ignored: no open replay request");
    return;
  }
  // Recorded first, because run_start_rpc() and MP_ReplayConformed() look for Rejected to ignore a
  // start or an accept that is already on its way.
  replay_ = ReplayState::Rejected;
  if (state_ != MatchState::Idle) state_ = MatchState::Ended;
  // Sent before the branches below, since some of them leave the room or disconnect and the
  // message could not go out after that.
  if (auto* v = view()) v->rpc("MP_ReplayRejected", platform::RpcTarget::Others);
  switch (traits_.after_reject) {
    // The wait is an ordinary invoke, so end_match(), for example from OnLeftRoom() while a match
    // is live, would cancel it with the rest; here the state is normally Ended already and it runs
    // on.
    case FlowTraits::AfterReject::DelayedDisconnect:
      invoke("Disconnect", kDisconnectDelaySeconds, [this] { Disconnect(); });
      break;
    case FlowTraits::AfterReject::MenuReplayAtOnce:
      if (auto* m = menu()) {
        hide(m->ReplayRequestRecieved);
        m->Replay();
      }
      break;
    case FlowTraits::AfterReject::DisconnectAtOnce:
      if (auto* n = net()) n->disconnect();
      break;
    case FlowTraits::AfterReject::LeaveRoomAndReloadAtOnce:
      if (auto* m = menu()) hide(m->ReplayRequestRecieved);
      if (auto* n = net(); n && n->in_room()) n->leave_room(true);
      device().reload_scene();
      break;
  }
}

void MatchFlow::Disconnect() {
  if (auto* m = menu()) {
    hide(m->ReplayRequestRecieved);
    m->Replay();
  }
}

void MatchFlow::MP_ReplayRejected() {
  if (rpc_sender() == Sender::Gone) {
    log().warn("MP_ReplayRejected from a device that left: ignored");
    return;
  }
  if (replay_ == ReplayState::Rejected) return;  // both rejected at once: this device leaves anyway
  if (state_ != MatchState::Idle) {
    // Also a start that crossed the rejection: the rejecter will not play it, so its countdown and
    // whatever else it set going stop here.
    if (state_ == MatchState::Playing) end_match();
    // end_match() does not touch replay_, so it is set here; from then on a further start RPC is
    // ignored on this device too.
    replay_ = ReplayState::Rejected;
    state_ = MatchState::Ended;
  }
  if (traits_.on_rejected == FlowTraits::OnRejected::DisconnectAtOnce) {
    if (auto* n = net()) n->disconnect();
    return;
  }
  if (auto* m = menu()) {
    set_text(m->ReplayRequestRejectedText, MenuController::kRejectedLine);
    show(m->ReplayRequestRejected);
    hide(m->WaotingForReplayResponse);
    hide(m->Game_play_screen);
  }
}

// --- scores -----------------------------------------------------------------------------------------

void MatchFlow::AddScoreMP(int playerNumber, int score) {
  // Adds nothing itself: the message goes to All, and each device adds the points to its own
  // totals in UpdateMPscore().
  if (auto* v = view()) v->rpc("UpdateMPscore", platform::RpcTarget::All, playerNumber, score);
}

void MatchFlow::UpdateMPscore(int playerNumber, int score) {
  if (playerNumber != 1 && playerNumber != 2) {
    log().warn("UpdateMPscore: player number {} ignored", playerNumber);
    show_scores();
    return;
  }
  // A device may score only for its own position, so points for player 1 that come from the
  // non-master device are dropped. Accepted points are added, not assigned: a total of 12 and a
  // score of 3 give 15.
  if (!sent_by_player(playerNumber)) {
    log().warn("UpdateMPscore: points for player {} not sent by that player's device; ignored", playerNumber);
    return;
  }
  if (int* total = score_of(playerNumber)) *total += score;
  show_scores();
}

bool MatchFlow::sent_by_player(int player_number) const {
  switch (rpc_sender()) {
    case Sender::Local:
      // This device's own call: its position may have moved with a master switch since the match
      // began, and the game knows which total it scores.
      return true;
    case Sender::Master:
      return player_number == 1;
    case Sender::Other:
      return player_number == 2;
    case Sender::Gone:
      return false;
  }
  return false;
}

void MatchFlow::show_scores() {
  auto* m = menu();
  const int* p1 = score_of(1);
  const int* p2 = score_of(2);
  // Both totals must exist before either text is written, so a game without scores leaves these
  // texts untouched.
  if (!m || !p1 || !p2) return;
  set_text(m->Player_1_TimeText, std::to_string(*p1));
  set_text(m->Player_2_TimeText, std::to_string(*p2));
}

void MatchFlow::write_names() {
  auto* m = menu();
  if (!m) return;
  show(m->Player_1NameOBJ);
  if (!shell::online(device().settings())) {
    hide(m->Player_2NameOBJ);
    set_text(m->Player_1_NameText, shell::nickname(device().settings()));
  } else {
    show(m->Player_2NameOBJ);
    write_names(m->Player_1_NameText, m->Player_2_NameText);
  }
  // The floating labels carry the same names.
  for (const auto& [label, name] : {std::pair{&m->Player_1_Name_Display, &m->Player_1_NameText},
                                    std::pair{&m->Player_2_Name_Display, &m->Player_2_NameText}}) {
    if (auto* l = label->get()) set_text(l->NameText, text_of(*name));
  }
}

platform::Routine MatchFlow::in_game_countdown() {
  int counter = 5;
  // The counter drops before it is shown, so the display runs 4, 3, 2, 1, then 0 or "GO!". Each
  // stays for one second, and play begins after about five.
  do {
    --counter;
    // The menu is looked up again after each wait, because a pointer kept across the suspension
    // could outlive the menu.
    if (auto* m = menu()) {
      show(m->CountDownTimerObject);
      set_text(m->CountDownText,
               counter == 0 && traits_.countdown_says_go ? std::string("GO!") : std::to_string(counter));
    }
    co_await platform::wait_seconds(1.0f);
  } while (counter > 0);
  if (auto* m = menu()) hide(m->CountDownTimerObject);
  begin_play();
}

// --- leaving ----------------------------------------------------------------------------------------

void MatchFlow::OnPlayerLeftRoom(const platform::Player& player) {
  if (player.is_local) return;
  // Recorded before the state checks, so rpc_sender() can report Gone for this actor in whatever
  // state the match is.
  departed_.insert(player.actor_number);
  if (state_ != MatchState::Playing && state_ != MatchState::Over) return;
  if (replay_ == ReplayState::Rejected) return;
  auto* m = menu();
  // Read before replay_ is overwritten below. Held is left out because its panel was never shown;
  // closing it is enough to keep release_held_request() from opening it.
  const bool handshake_open = replay_ == ReplayState::Requesting || replay_ == ReplayState::Requested ||
                              replay_ == ReplayState::Crossed || replay_ == ReplayState::Accepted ||
                              replay_ == ReplayState::Restarting;
  replay_ = ReplayState::Closed;
  if (m) {
    hide(m->WaotingForReplayResponse);
    hide(m->ReplayRequestRecieved);
  }
  if (traits_.other_leaving_wins) {
    // The stayer wins, whatever the scores and whether or not the match was over.
    state_ = MatchState::Over;
    hide(ReplayRequestButton);
    if (m) {
      hide_result_panels();
      set_text(m->ResultsText, "Your friend left the match.");
      show(m->ResultsPanel);
      show(m->YouWinPanel);
    }
    if (auto* a = ads()) a->show_banner();
    // Nothing of the match may go on under the win panel (no second result either).
    stop_all_routines();
    cancel_all_invokes();
    close_match_scope();
    hide(m ? m->CountDownTimerObject : Ref<platform::GameObject>{});
    return;
  }
  if (handshake_open && m) {
    // Nobody is left to answer: the same panel and its way out, worded as a leave.
    set_text(m->ReplayRequestRejectedText, MenuController::kOtherLeftLine);
    show(m->ReplayRequestRejected);
  }
  // Reached only when a leave does not count as a win; the match is still Playing or Over here,
  // and the game decides how to go on.
  on_other_left();
}

void MatchFlow::OnLeftRoom() {
  if (state_ == MatchState::Playing || state_ == MatchState::Over) end_match();
  close_match_scope();  // also after a rejection: nothing of that match stays behind
  departed_.clear();  // actor numbers start again in the next room
}

// Cleared here as well, because OnDisconnected() leaves the set alone and an old number could mark
// a new player as gone.
void MatchFlow::OnJoinedRoom() { departed_.clear(); }

void MatchFlow::OnDisconnected(const std::string&) {
  if (state_ == MatchState::Playing || state_ == MatchState::Over) end_match();
  close_match_scope();
  // The check avoids asking for a second load when one is already under way, for example after
  // RejectRequest() has left the room and reloaded the scene.
  if (traits_.reload_on_disconnect && !device().scene_load_requested()) device().reload_scene();
}

}  // namespace qb::party
