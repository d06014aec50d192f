#pragma once
#include <functional>

#include "games/balloon_pop/BalloonPicture.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::games::balloon_pop {

class GamePlay;
using platform::Ref;

// A balloon: tapped, it pops. The object carries a box collider (taps, the top trigger) and the
// balloon picture; child 0 holds the popped picture and child 1 the mark the computer opponent's
// pop adds, both disabled until the pop. The single-player template pops locally; the online
// template carries a network view and pops on both devices through "Pinth_Balloon_MP".
class Balloon : public platform::Component {
 public:
  Ref<GamePlay> game_play;  // single-player template: the scene's game manager
  int playerNUM = 0;        // online: the player number of the local tapper

  void awake() override;
  void start() override;
  void on_tap() override;

  // RPC receivers (online template).
  void initMPbaloon(int color, float speed);
  void Pinth_Balloon_MP(int num);

  // Puts `body` on the balloon and `popped` on child 0, each at its natural size.
  void dress(const BalloonPicture& body, const BalloonPicture& popped);
  // The pop: collider and picture off, child 0's picture on (and child 1's for the computer
  // opponent), child 0 swells to 1.2 and shrinks to 0.8 over 0.4 s, then the balloon is hidden and
  // `done` runs. A balloon pops once: later calls do nothing and return false.
  bool pop(bool show_opponent_mark, std::function<void(platform::GameObject&)> done);
  // Popped or popping: no longer tappable and worth nothing more.
  bool popped() const { return popped_; }

  static constexpr float kSwellSeconds = 0.2f;  // each of the pop's two steps

 private:
  GamePlay* game() const;
  bool popped_ = false;
};

}  // namespace qb::games::balloon_pop
