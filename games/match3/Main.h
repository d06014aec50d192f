#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "games/match3/Match3Board.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"
#include "platform/tween/TweenHandle.h"

namespace qb::games::match3 {

using platform::Ref;

// The result of reading a gesture.
enum class Direction { NONE = 0, STATIONARY = 1, UP = 2, DOWN = 3, LEFT = 4, RIGHT = 5 };

// The gem board: one component on the gameplay object. Showing it builds a fresh random board,
// hiding it destroys the board and resets the score. Each frame it reads a tap or a swipe, swaps
// two neighbours, clears every line of three or more, lets the gems fall and refills the gaps,
// and tells the game manager its running total after every clearing step. Cell [c, r] lies at
// the world point (c, r) of the board's object.
class Main : public platform::Component {
 public:
  platform::Template _indicator;
  std::vector<platform::Template> _listOfGems;
  platform::Template _particleEffect;
  platform::Template _particleEffectWhenMatch;
  bool _canTransitDiagonally = false;
  int _scoreIncrement = 10;
  int _scoreTotal = 0;
  std::string MatchSound = "match";
  int _gridWidth = 7;
  int _gridHeight = 8;
  platform::Vec2 _firstPressPos{0.0f};
  platform::Vec2 _secondPressPos{0.0f};
  platform::Vec2 _currentSwipe{0.0f};

  static constexpr float kSwapSeconds = 0.25f;
  static constexpr float kFallSeconds = 0.4f;
  static constexpr float kSparkleDelay = 1.0f;
  static constexpr float kSparkleEvery = 0.21f;
  static constexpr const char* kSparkleInvoke = "DoShapeEffect";

  void on_enable() override;
  void on_disable() override;
  void update() override;

  // The grid as it stands (for the computer and tests); null while the board is hidden.
  const Match3Board* board() const { return board_.get(); }
  // The board's own swap and fall animations are running (other tweens of the device do not count).
  bool busy() const;
  // Stops reading input and clearing lines: the match clock has run out on this device.
  void freeze() { frozen_ = true; }
  bool frozen() const { return frozen_; }
  // The gem object at a cell, if any.
  platform::GameObject* gem_at(Cell cell) const;
  // The world point of a cell.
  platform::Vec3 world_of(Cell cell, float z = 0.0f) const;
  // The cell under a world point, or none.
  std::optional<Cell> cell_at(platform::Vec2 world) const;
  // Sparkle effects now shown.
  size_t sparkles_shown() const { return _currentParticleEffets.size(); }

 private:
  Direction Swipe();
  void StartGame();
  void read_input(Direction direction);
  void resolve();
  void DoSwapMotion(Cell a, Cell b);
  void DoSwapTile(Cell a, Cell b);
  void DoEmptyDown();
  void DoShapeEffect();
  void SendScoreOnNetwork();
  void clear_board();
  void clear_indicator();
  void forget_pair();
  platform::GameObject* make_gem(int kind, platform::Vec3 at);
  int draw_kind(int kinds);
  void track(platform::TweenHandle handle);

  std::unique_ptr<Match3Board> board_;
  std::vector<Ref<platform::GameObject>> objects_;  // by the board's cell order, [c * height + r]
  std::vector<platform::TweenHandle> tweens_;
  std::vector<Ref<platform::GameObject>> _currentParticleEffets;
  Ref<platform::GameObject> _currentIndicator;
  std::optional<Cell> _FirstObject;
  std::optional<Cell> _SecondObject;
  bool frozen_ = false;
  bool pressed_ = false;  // a press began on this board (not on a button)
};

}  // namespace qb::games::match3
