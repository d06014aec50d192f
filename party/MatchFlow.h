#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/net/NetworkCallbacks.h"

namespace qb::platform {
class AdService;
class NetworkService;
class NetworkView;
class Text;
}  // namespace qb::platform

namespace qb::party {

class MenuController;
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
    DelayedDisconnect,  // `Disconnect` 1.5 s later: hide the request panel, run the menu's Replay
    MenuReplayAtOnce,   // hide the request panel and run the menu's Replay at once
    DisconnectAtOnce,   // disconnect from the service at once (the reload follows)
  };
  // What the requester does on "MP_ReplayRejected".
  enum class OnRejected {
    RejectionPanel,    // show ReplayRequestRejected, hide the waiting panel and the gameplay screen
    DisconnectAtOnce,  // first family
  };

  Family family = Family::Own;
  RequestClears request_clears = RequestClears::GameplayAndResults;
  AfterReject after_reject = AfterReject::DelayedDisconnect;
  OnRejected on_rejected = OnRejected::RejectionPanel;
  bool request_hides_results_panel = true;  // "ReplayRequestRecieved" hides ResultsPanel (none in Balloon pop)
  bool other_leaving_wins = false;          // second family
  bool reload_on_disconnect = false;        // first family (others reload through the party manager)
  bool countdown_says_go = false;           // the in-game countdown shows "GO!" instead of "0"

  // Presets per family; change single fields of the copy for a game's own row.
  static constexpr FlowTraits first_family() {
    FlowTraits t;
    t.family = Family::First;
    t.on_rejected = OnRejected::DisconnectAtOnce;
    t.reload_on_disconnect = true;
    return t;
  }
  static constexpr FlowTraits second_family() {
    FlowTraits t;
    t.family = Family::Second;
    t.request_clears = RequestClears::ResultPanels;
    t.other_leaving_wins = true;
    return t;
  }
  static constexpr FlowTraits own() { return {}; }
};

// The shared pieces of the online match flow, used by every game manager: the replay handshake,
// the result panel rule, the in-game countdown, the first family's score pattern, and leaving.
// A game manager derives from this, names its own start and scores, and adds its own rules.
class MatchFlow : public platform::Component, public platform::NetworkCallbacks {
 public:
  explicit MatchFlow(FlowTraits traits) : traits_(traits) {}

  // RPC receivers and buttons of the replay handshake.
  void ReplayRequestRecieved();
  void AcceptRequest();
  void MP_ReplayConformed();
  void RejectRequest();
  void MP_ReplayRejected();
  void Disconnect();

  // First family's score pattern: "UpdateMPscore" to All with the player number and the points.
  void AddScoreMP(int playerNumber, int score);
  void UpdateMPscore(int playerNumber, int score);

  void OnPlayerLeftRoom(const platform::Player& player) override;
  void OnDisconnected(const std::string& cause) override;

  void awake() override;

  const FlowTraits& flow_traits() const { return traits_; }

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
  // The second family hides this when the other member leaves (may be unset).
  virtual platform::GameObject* replay_request_button() { return nullptr; }

  // Online replay request: waiting panel, "ReplayRequestRecieved" to Others, clear own results.
  void request_replay();
  // Shows win, lose or draw from this device's point of view (player 1 is the master client).
  void show_result(int player_1_score, int player_2_score);
  // "4", "3", "2", "1", "0" (or "GO!"), one second each, then `begin_play`.
  platform::Routine in_game_countdown();
  // Writes the nicknames of actors 1 and 2, or of the first two members of the list.
  void write_names_by_actor(const Ref<platform::Text>& p1, const Ref<platform::Text>& p2);
  void write_names_by_list(const Ref<platform::Text>& p1, const Ref<platform::Text>& p2);

  MenuController* menu() const;
  platform::NetworkService* net() const;
  platform::NetworkView* view() const;
  platform::AdService* ads() const;
  bool is_master() const;
  // 1 on the master client, 2 on the other device.
  int local_player_number() const { return is_master() ? 1 : 2; }

 private:
  FlowTraits traits_;
};

}  // namespace qb::party
