#pragma once
#include <functional>
#include <set>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scopes.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/NetworkView.h"

namespace qb::platform {
class AdService;
class NetworkService;
class Text;
}  // namespace qb::platform

namespace qb::party {

class MenuController;
class ResultBoard;
using platform::Ref;

// How one game's manager follows the shared online match flow (its rows of tables A and B).
struct FlowTraits {
  enum class Family {
    First,   // Stack builder, Get the coins, Score it: "UpdateMPscore", "GameOver"
    Second,  // Dodge, Helix jump, ...: "AnounceWinner", the stayer wins when the other leaves
    Own,     // Balloon pop, Stop at 9, Tap bird
  };
  // What the requester clears when it asks for a replay.
  enum class RequestClears {
    GameplayAndResults,  // hide Game_play_screen and ResultsPanel
    GameplayOnly,        // hide Game_play_screen (Balloon pop)
    ResultPanels,        // hide YouWinPanel, YoulosePanel and DrawPanel (second family, Tap bird)
  };
  // What the rejecting device does after sending "MP_ReplayRejected".
  enum class AfterReject {
    DelayedDisconnect,         // `Disconnect` 1.5 s later: hide the request panel, run the menu's Replay
    MenuReplayAtOnce,          // hide the request panel and run the menu's Replay at once
    DisconnectAtOnce,          // disconnect from the service at once (the reload follows)
    LeaveRoomAndReloadAtOnce,  // hide the request panel, leave the room and reload the scene (Tap bird)
  };
  // What the requester does on "MP_ReplayRejected".
  enum class OnRejected {
    RejectionPanel,    // show ReplayRequestRejected, hide the waiting panel and the gameplay screen
    DisconnectAtOnce,  // first family
  };
  // What "AnounceWinner" carries from the master, who settles the outcome (second family).
  enum class Announce {
    None,      // no "AnounceWinner": the game has its own result step
    ByScores,  // both final scores; the higher wins (Dodge, Helix jump, Match-3, Racer, Monster road)
    ByWinner,  // the winner's player number (Platform jumper, Tower)
  };

  Family family = Family::Own;
  RequestClears request_clears = RequestClears::GameplayAndResults;
  AfterReject after_reject = AfterReject::DelayedDisconnect;
  OnRejected on_rejected = OnRejected::RejectionPanel;
  Announce announce = Announce::None;
  bool request_hides_results_panel = true;  // "ReplayRequestRecieved" hides ResultsPanel (none in Balloon pop)
  bool other_leaving_wins = false;          // second family
  bool reload_on_disconnect = false;        // first family (others reload through the party manager)
  bool countdown_says_go = false;           // the in-game countdown shows "GO!" instead of "0"
  bool results_show_replay_button = false;  // the results show ReplayRequestButton (not Helix jump, Match-3, Racer)
  bool results_banner_on_master_only = false;  // the announced result shows the banner on the master only
  // The result ends the match's scope, where play stops at the results (Dodge, Get the coins,
  // Match-3, Platform jumper, Racer, Monster road): the announced one, and the one a game shows
  // through `show_result` or `results_shown`. The other games' matches end at the next start.
  bool results_end_match = false;

  // Presets per family; change single fields of the copy for a game's own row.
  static constexpr FlowTraits first_family() {
    FlowTraits t;
    t.family = Family::First;
    t.on_rejected = OnRejected::DisconnectAtOnce;
    t.reload_on_disconnect = true;
    return t;
  }
  // Announced by scores; Platform jumper and Tower set `announce` to ByWinner.
  static constexpr FlowTraits second_family() {
    FlowTraits t;
    t.family = Family::Second;
    t.request_clears = RequestClears::ResultPanels;
    t.announce = Announce::ByScores;
    t.other_leaving_wins = true;
    t.results_show_replay_button = true;
    return t;
  }
  static constexpr FlowTraits own() { return {}; }
};

// The shared pieces of the online match flow, used by every game manager: the match start, the
// replay handshake, the result panel rule, the in-game countdown, the first family's score
// pattern, the second family's announcement, and leaving. A game manager derives from this, names
// its own start and scores, and adds its own rules.
//
// One match at a time: `begin_match` (run by the start RPC registered with `register_start_rpc`)
// opens a match, the first result ends it (later ones are ignored), and the replay handshake leads
// to at most one new start on the master client.
class MatchFlow : public platform::Component, public platform::NetworkCallbacks {
 public:
  // Where this device's match is.
  enum class MatchState {
    Idle,     // no match yet (menu, lobby)
    Playing,  // started (countdown and play), no result yet
    Over,     // its result is shown; the replay handshake may run
    Ended,    // ended without a replay: a rejection, or this device left
  };
  // Where the replay handshake of the current match is.
  enum class ReplayState {
    None,        // nobody asked
    Held,        // the other device asked before this device's result showed: shown with the result
    Requesting,  // this device asked and waits
    Requested,   // the other device asked; its request panel is shown
    Crossed,     // both asked at once: each shows its waiting and request panels
    Accepted,    // accepted: the master client restarts once
    Restarting,  // the master client has called its multiplayer start; the start RPC is on its way
    Rejected,    // rejected (sent or received): no restart any more
    Closed,      // the other player left: nobody is there to answer
  };

  explicit MatchFlow(FlowTraits traits) : traits_(traits) {}

  // The second family's replay request button (editor-set; may be unset).
  Ref<platform::GameObject> ReplayRequestButton;

  // RPC receivers and buttons of the replay handshake.
  void ReplayRequestRecieved();
  void AcceptRequest();
  void MP_ReplayConformed();
  virtual void RejectRequest();
  void MP_ReplayRejected();
  void Disconnect();

  // First family's score pattern: "UpdateMPscore" to All with the player number and the points.
  // Points the other device sends for a player other than its own position are logged and ignored.
  void AddScoreMP(int playerNumber, int score);
  void UpdateMPscore(int playerNumber, int score);

  // Second family: the end of a match. On the master client it sends "AnounceWinner" to All; on
  // the other device it sends "AnounceWinner" to the master client only, which then announces.
  // ByScores: the master's own copy of both scores decides.
  void GameEnded();
  // ByWinner: the first finish the master client learns of decides.
  void GameEnded(int WinnerPlayerID);
  // The announcement (from the master client) or a finish reported to it (from the other device).
  void AnounceWinner(int player1Score, int player2Score);
  void AnounceWinner(int winnerID);

  void OnPlayerLeftRoom(const platform::Player& player) override;
  void OnLeftRoom() override;
  void OnJoinedRoom() override;
  void OnDisconnected(const std::string& cause) override;

  void awake() override;

  const FlowTraits& flow_traits() const { return traits_; }
  MatchState match_state() const { return state_; }
  ReplayState replay_state() const { return replay_; }
  // How many matches began on this device (for tests and the bot).
  int matches_begun() const { return matches_begun_; }
  // This device's player number in the current match, fixed when it began: a master switch after
  // the creator leaves does not make the stayer player 1. 1 in a match played outside a room.
  int match_player_number() const { return match_number_; }

  // The game's multiplayer start of table A (sends its start RPC to All); the party countdown
  // calls it at its end.
  virtual void multiplayer_start() = 0;

  // The common start's names step: online, shows both name cards and writes both nicknames into
  // the menu's Player_1_NameText and Player_2_NameText; alone, hides player 2's card and writes
  // the own nickname. The floating name labels get the same texts.
  void write_names();

 protected:
  // The score totals, by player number, for the first family's pattern and the result rule.
  virtual int* score_of(int /*player_number*/) { return nullptr; }
  // Writes the totals of score_of(1) and score_of(2) into the menu's Player_1_TimeText and
  // Player_2_TimeText; a game whose scores are not plain totals overrides it.
  virtual void show_scores();
  // Extra steps of "MP_ReplayConformed" before the restart (Balloon pop resets its clock and texts).
  virtual void on_replay_confirmed() {}
  // What begins when the in-game countdown ends.
  virtual void begin_play() {}
  // Second family: the game's own result steps (destroy the characters, stop the spawner...),
  // run once per match before the panels show. `winner` is 1, 2, or 0 for a draw.
  virtual void on_results(int /*winner*/) {}
  // Second family: the result line in ResultsText.
  virtual std::string results_text(int winner);
  // The results board (party/ResultBoard.h): each player's score or time as the card shows it
  // (empty, the default: no rows, as where ResultsText already lists both), and a line on what
  // decided the match or what was needed ("5 points were needed"; empty: none). `winner` is 1, 2,
  // 0 for a draw, or -1 when the game has no winner to name.
  virtual std::string result_value(int /*player_number*/) { return {}; }
  virtual std::string result_target(int /*winner*/) { return {}; }
  // First family and own flow: the other member left during the match or at its results (the
  // match itself goes on; Stop at 9 ends its wait for the other time here).
  virtual void on_other_left() {}

  // Registers the game's start RPC: every start, on both devices, runs `begin_match` first.
  template <class C>
  void register_start_rpc(const std::string& name, C* self, void (C::*method)()) {
    if (auto* v = view()) {
      v->register_rpc(name, this, &MatchFlow::run_start_rpc);
      start_rpc_ = [self, method] { (self->*method)(); };
      start_rpc_name_ = name;
    }
  }
  // The shared start of a match, on both devices: ends whatever is left of the previous match,
  // hides the party countdown panel and any result or replay panel, and opens the new match and its
  // scope (the device's scope: what any actor starts or makes from here on ends with the match).
  // Safe to call twice at one start (the start RPC's receiver may call it itself). Single-player
  // starts call it too.
  void begin_match();
  // Own flow and first family: the result of this match is on screen (a request that arrived
  // before it is shown now). False when a result was already shown for this match.
  bool results_shown();
  // Ends the current match on this device: every routine and delayed call of the game manager
  // stops, the match's scope closes (the routines, delayed calls and tweens started during the
  // match by any actor end, and the objects made during it are destroyed, networked ones as the
  // owner's local destroy) and the in-game countdown display goes. Run by a new match start, by
  // leaving the room, by a lost connection, when the other player's leave ends the match and at
  // the results where `results_end_match` says so; a game's own Menu button that stays in the
  // scene calls it too.
  void end_match();
  // The scope of the current match (0 before the first or after the match's end).
  platform::ScopeId match_scope() const { return match_scope_; }
  bool result_already_shown() const { return state_ == MatchState::Over || state_ == MatchState::Ended; }

  // Online replay request: waiting panel, "ReplayRequestRecieved" to Others, clear own results.
  void request_replay();
  // Shows win, lose or draw from this device's point of view (player 1 is the master client),
  // once per match; the other result panels are hidden first.
  void show_result(int player_1_score, int player_2_score);
  // Fills the results card's board (or `board`, a game's own dialog) from result_value and
  // result_target: online a row per player, player 1 (the master client) first, names by
  // position; alone the own row with the own nickname. The second family's announcement and
  // show_result call it; a game that writes its own result calls it after.
  void write_result_board(int winner);
  void write_result_board(ResultBoard& board, int winner);
  // "4", "3", "2", "1", "0" (or "GO!"), one second each, then `begin_play`.
  platform::Routine in_game_countdown();
  // The nickname of player 1 (the master client) or player 2 (the other member); empty if absent.
  std::string player_name(int player_number) const;
  // Writes the nicknames of player 1 and player 2 (by position: the master client first, whatever
  // the actor numbers after a leave, a rejoin or a master switch).
  void write_names(const Ref<platform::Text>& p1, const Ref<platform::Text>& p2);
  // Older names of `write_names` (the Parts name players by actor number or by member list; both
  // mean the master client first).
  void write_names_by_actor(const Ref<platform::Text>& p1, const Ref<platform::Text>& p2) {
    write_names(p1, p2);
  }
  void write_names_by_list(const Ref<platform::Text>& p1, const Ref<platform::Text>& p2) {
    write_names(p1, p2);
  }

  MenuController* menu() const;
  platform::NetworkService* net() const;
  platform::NetworkView* view() const;
  platform::AdService* ads() const;
  bool is_master() const;
  // 1 on the master client, 2 on the other device.
  int local_player_number() const { return is_master() ? 1 : 2; }
  // The other member is in the room.
  bool other_present() const;

 private:
  void run_start_rpc();
  // Who sent the RPC being run: this device, the master client, the other device, or a device whose
  // leave was already delivered.
  enum class Sender { Local, Master, Other, Gone };
  Sender rpc_sender() const;
  // A per-player RPC from the other device names that device's own position (player 1 is the
  // master client, player 2 the other member).
  bool sent_by_player(int player_number) const;
  // Second family: shows the settled outcome once per match.
  void announce_outcome(int winner);
  void show_outcome_panels(int winner);
  bool mark_over();
  // Where `results_end_match` says so, the shown result ends the match's play and scope.
  void end_play_at_results();
  void release_held_request();
  void hide_result_panels();
  void show_request_panel();
  void close_match_scope();

  FlowTraits traits_;
  MatchState state_ = MatchState::Idle;
  ReplayState replay_ = ReplayState::None;
  int matches_begun_ = 0;
  platform::ScopeId match_scope_ = 0;
  int match_number_ = 1;
  bool in_start_rpc_ = false;
  std::set<int> departed_;  // actors whose leave was delivered; what they send later is ignored
  std::function<void()> start_rpc_;
  std::string start_rpc_name_;
};

}  // namespace qb::party
