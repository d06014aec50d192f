#include "party/MatchFlow.h"

#include "party/DisplayPlayerName.h"
#include "party/MenuController.h"
#include "platform/ui/UiRefs.h"
#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "shell/ProfileKeys.h"

namespace qb::party {

using platform::hide;
using platform::set_interactable;
using platform::set_text;
using platform::show;
using platform::shown;
using platform::text_of;
using platform::text_units;

void MatchFlow::awake() {
  register_instance<MatchFlow>(this);
  auto* v = view();
  if (!v) {
    log().error("game manager '{}' has no network view: online play cannot work", game_object().name());
    return;
  }
  v->register_rpc("ReplayRequestRecieved", this, &MatchFlow::ReplayRequestRecieved);
  v->register_rpc("MP_ReplayConformed", this, &MatchFlow::MP_ReplayConformed);
  v->register_rpc("MP_ReplayRejected", this, &MatchFlow::MP_ReplayRejected);
  if (traits_.family == FlowTraits::Family::First) {
    v->register_rpc("UpdateMPscore", this, &MatchFlow::UpdateMPscore);
  }
}

MenuController* MatchFlow::menu() const { return instance<MenuController>(); }
platform::NetworkService* MatchFlow::net() const { return device().subsystem<platform::NetworkService>(); }
platform::NetworkView* MatchFlow::view() const {
  return game_object().get_component<platform::NetworkView>();
}
platform::AdService* MatchFlow::ads() const { return device().subsystem<platform::AdService>(); }
bool MatchFlow::is_master() const {
  auto* n = net();
  return n && n->is_master_client();
}

void MatchFlow::request_replay() {
  auto* m = menu();
  if (!m) return;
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
      hide(m->YouWinPanel);
      hide(m->YoulosePanel);
      hide(m->DrawPanel);
      break;
  }
}

void MatchFlow::ReplayRequestRecieved() {
  auto* m = menu();
  if (!m) return;
  if (traits_.request_hides_results_panel) hide(m->ResultsPanel);
  hide(m->Game_play_screen);
  show(m->ReplayRequestRecieved);
}

void MatchFlow::AcceptRequest() {
  if (auto* m = menu()) hide(m->ReplayRequestRecieved);
  if (auto* v = view()) v->rpc("MP_ReplayConformed", platform::RpcTarget::All);
}

void MatchFlow::MP_ReplayConformed() {
  if (auto* m = menu()) {
    hide(m->ReplayRequestRecieved);
    hide(m->ReplayRequestRejected);
    hide(m->WaotingForReplayResponse);
    hide(m->YouWinPanel);
    hide(m->YoulosePanel);
  }
  on_replay_confirmed();
  if (is_master()) multiplayer_start();
}

void MatchFlow::RejectRequest() {
  if (auto* v = view()) v->rpc("MP_ReplayRejected", platform::RpcTarget::Others);
  switch (traits_.after_reject) {
    case FlowTraits::AfterReject::DelayedDisconnect:
      invoke("Disconnect", 1.5f, [this] { Disconnect(); });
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
  }
}

void MatchFlow::Disconnect() {
  if (auto* m = menu()) {
    hide(m->ReplayRequestRecieved);
    m->Replay();
  }
}

void MatchFlow::MP_ReplayRejected() {
  if (traits_.on_rejected == FlowTraits::OnRejected::DisconnectAtOnce) {
    if (auto* n = net()) n->disconnect();
    return;
  }
  if (auto* m = menu()) {
    show(m->ReplayRequestRejected);
    hide(m->WaotingForReplayResponse);
    hide(m->Game_play_screen);
  }
}

void MatchFlow::AddScoreMP(int playerNumber, int score) {
  if (auto* v = view()) v->rpc("UpdateMPscore", platform::RpcTarget::All, playerNumber, score);
}

void MatchFlow::UpdateMPscore(int playerNumber, int score) {
  if (playerNumber == 1 || playerNumber == 2) {
    if (int* total = score_of(playerNumber)) *total += score;
  }
  show_scores();
}

void MatchFlow::show_scores() {
  auto* m = menu();
  const int* p1 = score_of(1);
  const int* p2 = score_of(2);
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
    if (traits_.family == FlowTraits::Family::Second) {
      write_names_by_list(m->Player_1_NameText, m->Player_2_NameText);
    } else {
      write_names_by_actor(m->Player_1_NameText, m->Player_2_NameText);
    }
  }
  // The floating labels carry the same names.
  for (const auto& [label, name] : {std::pair{&m->Player_1_Name_Display, &m->Player_1_NameText},
                                    std::pair{&m->Player_2_Name_Display, &m->Player_2_NameText}}) {
    if (auto* l = label->get()) set_text(l->NameText, text_of(*name));
  }
}

void MatchFlow::show_result(int player_1_score, int player_2_score) {
  auto* m = menu();
  if (!m) return;
  const bool master = is_master();
  if (player_1_score > player_2_score) {
    show(master ? m->YouWinPanel : m->YoulosePanel);
  } else if (player_2_score > player_1_score) {
    show(master ? m->YoulosePanel : m->YouWinPanel);
  } else {
    show(m->DrawPanel);
  }
  if (auto* a = ads()) a->show_banner();
}

platform::Routine MatchFlow::in_game_countdown() {
  int counter = 5;
  do {
    --counter;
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

void MatchFlow::write_names_by_actor(const Ref<platform::Text>& p1, const Ref<platform::Text>& p2) {
  auto* n = net();
  if (!n) return;
  if (const platform::Player* a = n->player(1)) set_text(p1, a->nick_name);
  if (const platform::Player* b = n->player(2)) set_text(p2, b->nick_name);
}

void MatchFlow::write_names_by_list(const Ref<platform::Text>& p1, const Ref<platform::Text>& p2) {
  auto* n = net();
  if (!n) return;
  const auto list = n->player_list();
  if (!list.empty()) set_text(p1, list[0].nick_name);
  if (list.size() > 1) set_text(p2, list[1].nick_name);
}

void MatchFlow::OnPlayerLeftRoom(const platform::Player&) {
  if (!traits_.other_leaving_wins) return;
  if (auto* b = replay_request_button()) b->set_active(false);
  if (auto* m = menu()) show(m->YouWinPanel);
}

void MatchFlow::OnDisconnected(const std::string&) {
  if (traits_.reload_on_disconnect) device().reload_scene();
}

}  // namespace qb::party
