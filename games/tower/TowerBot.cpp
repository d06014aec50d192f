/*
 * Plays the tower by reading the right answer from the step its own figure aims at and pressing
 * the matching button. Each frame either waits for a planned time or acts on it; the plan is
 * dropped whenever the buttons are hidden or the results show, so a fresh pause starts when play
 * resumes.
 */
#include "games/tower/TowerBot.h"

#include <algorithm>

#include "games/tower/Player_Tower.h"
#include "games/tower/PointsContainer.h"
#include "games/tower/Scene.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"

namespace qb::games::tower {

namespace {
// Most answers come at a steady pace, no slower than this (seconds); now and then one takes a
// longer look, anywhere in the reaction range.
constexpr float kUsualPauseMax = 0.9f;
constexpr float kLongerLookShare = 0.25f;
}  // namespace

TowerBot::TowerBot() {
  tuning.reaction_min = 0.6f;
  tuning.reaction_max = 1.5f;
  tuning.error_rate = 0.05f;
}

float TowerBot::pause() const {
  if (random().value() < kLongerLookShare) return reaction();
  // The outer max keeps the range in order: with a reaction_min of 1.2 the upper end becomes 1.2,
  // not 0.9.
  const float usual_max = std::max(tuning.reaction_min, std::min(tuning.reaction_max, kUsualPauseMax));
  return random().range(tuning.reaction_min, usual_max);
}

void TowerBot::decide(float /*dt*/) {
  if (!visible("OptionsButtonsPanel") || visible("ResultsPanel")) {
    act_at_ = -1.0;
    return;
  }
  const double now = device().time().unscaled_time;
  if (act_at_ < 0.0) act_at_ = now + pause();
  if (now < act_at_) return;
  act_at_ = -1.0;

  platform::Scene* s = scene();
  auto* points = device().instances().get<PointsContainer>();
  if (!s || !points) return;
  const Player_Tower* mine = nullptr;
  for (const Player_Tower* f : s->find_components<Player_Tower>(false)) {
    const auto* v = f->game_object().get_component<platform::NetworkView>();
    if (v && v->is_mine()) mine = f;
  }
  if (!mine) return;
  const TowerPoint* step = points->step(mine->TargetPointindex);
  int answer = step ? step->CorrectAnswer : 0;
  if (answer < 1 || answer > 4) return;
  // Draws of 0, 1 and 2 turn answer 4 into 1, 2 and 3; a 3 would give 4 again.
  if (mistake()) answer = 1 + (answer + random().range(0, 3)) % 4;  // one of the other three
  hands().press(kAnswerButtons[answer - 1]);
}

}  // namespace qb::games::tower
