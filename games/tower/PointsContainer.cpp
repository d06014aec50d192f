/*
 * Draws the right symbol for each step and puts the same set on every device. InitPoints() hides
 * the answer buttons and sends the drawn digits to All; AssignPoints() checks what arrives, writes
 * it to the steps and shows the buttons again. The buttons therefore stay hidden until a code has
 * been accepted.
 */
#include "games/tower/PointsContainer.h"

#include "games/tower/MainMenuTower.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/UiRefs.h"

namespace qb::games::tower {

std::string_view symbol_of(int answer) {
  switch (answer) {
    case 1:
      return "O";
    case 2:
      return "X";
    case 3:
      return "W";
    case 4:
      return "Z";
    default:
      return "";
  }
}

void TowerPoint::InitPoint(int n) {
  if (const std::string_view s = symbol_of(n); !s.empty()) {
    if (auto* t = Text3d.get()) t->text = std::string(s);
  }
  CorrectAnswer = n;
}

void PointsContainer::awake() {
  register_instance(this);
  if (auto* v = game_object().get_component<platform::NetworkView>()) {
    v->register_rpc("AssignPoints", this, &PointsContainer::AssignPoints);
  }
}

// Gives nullptr for an index outside the tower, so callers can pass one unchecked and test the
// result.
TowerPoint* PointsContainer::step(int index) const {
  if (index < 0 || index >= step_count()) return nullptr;
  return Points[static_cast<size_t>(index)].get();
}

// Returns the reason for a refusal, or nullopt for a well-formed code. Length is tested first, so
// an empty code is reported as length 0.
std::optional<std::string> PointsContainer::code_fault(std::string_view code, int steps) {
  if (static_cast<int>(code.size()) != steps) {
    return "its length is " + std::to_string(code.size()) + ", the tower has " + std::to_string(steps) +
           " steps";
  }
  for (const char c : code) {
    if (c < '1' || c > '4') return "it holds a character other than the digits 1 to 4";
  }
  return std::nullopt;
}

void PointsContainer::InitPoints() {
  if (auto* m = instance<MainMenuTower>()) platform::hide(m->OptionsButtonsPanel);
  PoinsConfigCode.clear();
  for (int i = 0; i < step_count(); ++i) {
    // Each draw has to add exactly one character, since AssignPoints reads character i as the
    // answer of step i.
    PoinsConfigCode += std::to_string(device().random().range(1, 5));
  }
  log().debug("Tower: this match's symbols are {}", PoinsConfigCode);
  auto* v = game_object().get_component<platform::NetworkView>();
  if (v) v->rpc("AssignPoints", platform::RpcTarget::All, PoinsConfigCode);
}

void PointsContainer::AssignPoints(std::string x) {
  if (const auto fault = code_fault(x, step_count())) {
    // The text comes from the network, so at most 64 characters of it go into the log.
    log().warn("Tower: symbol code '{}' refused: {}", x.substr(0, 64), *fault);
    return;
  }
  // Only the master client draws the symbols.
  const auto* v = game_object().get_component<platform::NetworkView>();
  const auto* n = device().subsystem<platform::NetworkService>();
  if (v && n) {
    const platform::Player* from = n->player(v->last_sender());
    if (from && !from->is_master_client) {
      log().warn("Tower: symbol code refused: sent by a device that is not the master client");
      return;
    }
  }
  RecievedConfigKey = x;
  // The length check above keeps x[i] in range for every step; '4' - '0' gives answer 4.
  for (int i = 0; i < step_count(); ++i) {
    if (TowerPoint* s = step(i)) s->InitPoint(x[static_cast<size_t>(i)] - '0');
  }
  if (auto* m = instance<MainMenuTower>()) platform::show(m->OptionsButtonsPanel);
}

}  // namespace qb::games::tower
