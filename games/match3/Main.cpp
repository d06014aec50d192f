/*
 * Runs a gem board in the scene: a gesture picks two cells, their gems swap, lines clear, and the
 * columns fall and refill. board_ holds the kinds and objects_ the matching scene objects under
 * the same index, so a change to one must be mirrored in the other. update() searches for lines
 * only when no tracked tween is alive, so a swap is judged after its motion and a refill after its
 * fall, which gives chains.
 */
#include "games/match3/Main.h"

#include <cmath>

#include "games/match3/GamemanagerMatch3.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/input/Input.h"
#include "platform/tween/Tweens.h"

namespace qb::games::match3 {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {
constexpr float kEffectSeconds = 1.0f;   // the clearing effect's life
constexpr float kGemFadeSeconds = 0.1f;  // a cleared gem goes after this
constexpr int kSparklesPerRun = 3;
}  // namespace

void Main::on_enable() {
  StartGame();
}

void Main::on_disable() {
  // Hidden boards stop sparkling: the schedule goes with the board.
  cancel_invoke(kSparkleInvoke);
  _scoreTotal = 0;
  clear_board();
}

int Main::draw_kind(int kinds) {
  return device().random().range(0, kinds);
}

// The new grid gets no line test, so lines may already stand in it; the first idle update() clears
// and scores them like any others.
void Main::StartGame() {
  clear_board();
  frozen_ = false;
  // At least one kind, so draws have a range even without gem templates; make_gem() then returns
  // null and the slots stay empty.
  const int kinds = std::max(1, static_cast<int>(_listOfGems.size()));
  board_ = std::make_unique<Match3Board>(_gridWidth, _gridHeight, kinds);
  board_->fill([this](int k) { return draw_kind(k); });
  objects_.assign(static_cast<size_t>(board_->width() * board_->height()), {});
  for (int c = 0; c < board_->width(); ++c) {
    for (int r = 0; r < board_->height(); ++r) {
      if (GameObject* g = make_gem(board_->at({c, r}), world_of({c, r}))) {
        objects_[static_cast<size_t>(c * board_->height() + r)] = g->ref();
      }
    }
  }
  invoke_repeating(kSparkleInvoke, kSparkleDelay, kSparkleEvery, [this] { DoShapeEffect(); });
}

// Tweens are cancelled before their gems are destroyed, so that none goes on driving a gem that is
// gone.
void Main::clear_board() {
  for (auto& t : tweens_) t.cancel();
  tweens_.clear();
  for (auto& o : objects_) {
    if (GameObject* g = o.get()) device().destroy(*g);
  }
  objects_.clear();
  for (auto& s : _currentParticleEffets) {
    if (GameObject* g = s.get()) device().destroy(*g);
  }
  _currentParticleEffets.clear();
  clear_indicator();
  forget_pair();
  board_.reset();
  pressed_ = false;
}

GameObject* Main::make_gem(int kind, Vec3 at) {
  if (_listOfGems.empty()) return nullptr;
  // Wraps a kind past the end of the list: with 5 templates, kind 6 gives template 1. Callers pass
  // kinds of filled cells only.
  const size_t k = static_cast<size_t>(kind) % _listOfGems.size();
  return device().instantiate(_listOfGems[k], at, transform().rotation(), &game_object());
}

Vec3 Main::world_of(Cell cell, float z) const {
  const Vec3 origin = transform().position();
  return {origin.x + static_cast<float>(cell.c), origin.y + static_cast<float>(cell.r), origin.z + z};
}

std::optional<Cell> Main::cell_at(Vec2 world) const {
  if (!board_) return std::nullopt;
  const Vec3 origin = transform().position();
  // Gems stand on whole points, so half a unit is added before rounding down: an offset of 2.6
  // gives column 3, 2.4 gives 2. floor sends -0.6 to -1, which is then rejected; a plain cast
  // would give 0.
  const Cell cell{static_cast<int>(std::floor(world.x - origin.x + 0.5f)),
                  static_cast<int>(std::floor(world.y - origin.y + 0.5f))};
  if (!board_->inside(cell)) return std::nullopt;
  return cell;
}

GameObject* Main::gem_at(Cell cell) const {
  if (!board_ || !board_->inside(cell)) return nullptr;
  return objects_[static_cast<size_t>(cell.c * board_->height() + cell.r)].get();
}

bool Main::busy() const {
  for (const auto& t : tweens_) {
    if (t.is_alive()) return true;
  }
  return false;
}

void Main::track(platform::TweenHandle handle) {
  std::erase_if(tweens_, [](const platform::TweenHandle& t) { return !t.is_alive(); });
  tweens_.push_back(handle);
}

// Gives a gesture only on the frame of release. A tap without movement has length zero and ends as
// STATIONARY.
Direction Main::Swipe() {
  auto* input = device().subsystem<platform::Input>();
  if (!input) return Direction::NONE;
  if (input->pointer_down()) {
    // A press on a button is the button's.
    pressed_ = !input->pointer_over_ui();
    _firstPressPos = input->pointer_position();
  }
  if (!input->pointer_up()) return Direction::NONE;
  if (!pressed_) return Direction::NONE;
  pressed_ = false;
  _secondPressPos = input->pointer_position();
  // Screen points run down the screen; the gesture is read with y up, like the board.
  Vec2 d{_secondPressPos.x - _firstPressPos.x, _firstPressPos.y - _secondPressPos.y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  _currentSwipe = length > 0.0f ? Vec2{d.x / length, d.y / length} : Vec2{0.0f};
  const float x = _currentSwipe.x;
  const float y = _currentSwipe.y;
  // In a unit vector, x between -0.5 and 0.5 means within 30 degrees of vertical; the sideways
  // tests do the same for y. Slanted drags match neither: (30, 40) becomes (0.6, 0.8) and ends as
  // STATIONARY, like a tap.
  if (y > 0.0f && x > -0.5f && x < 0.5f) {
    log().debug("up swipe");
    return Direction::UP;
  }
  if (y < 0.0f && x > -0.5f && x < 0.5f) {
    log().debug("down swipe");
    return Direction::DOWN;
  }
  if (y > -0.5f && y < 0.5f && x < 0.0f) {
    log().debug("left swipe");
    return Direction::LEFT;
  }
  if (y > -0.5f && y < 0.5f && x > 0.0f) {
    log().debug("right swipe");
    return Direction::RIGHT;
  }
  return Direction::STATIONARY;
}

void Main::update() {
  if (!board_) return;
  // Read before the frozen and busy tests so that the press state keeps up; a gesture that ends
  // during a freeze or an animation is dropped.
  const Direction direction = Swipe();
  if (frozen_) return;
  if (direction != Direction::NONE && !busy()) {
    read_input(direction);
    if (!board_) return;
  }
  if (!busy()) resolve();
}

// Works from the cell where the press began. With no cell chosen, a swipe names both cells, while
// a tap or a swipe off the board stores only the first. With one chosen, the next press gives the
// second and its direction is ignored.
void Main::read_input(Direction direction) {
  clear_indicator();
  const platform::Camera* camera = platform::Camera::main(device());
  if (!camera) return;
  const Vec3 w = camera->screen_to_world_point({_firstPressPos.x, _firstPressPos.y, 0.0f});
  const std::optional<Cell> hit = cell_at({w.x, w.y});
  if (!hit) return;
  bool complete = false;
  if (!_FirstObject) {
    _FirstObject = hit;
    Cell next = *hit;
    switch (direction) {
      case Direction::UP:
        ++next.r;
        break;
      case Direction::DOWN:
        --next.r;
        break;
      case Direction::LEFT:
        --next.c;
        break;
      case Direction::RIGHT:
        ++next.c;
        break;
      default:
        break;
    }
    if (next != *hit && board_->inside(next)) {
      _SecondObject = next;
      complete = true;
    }
  } else {
    _SecondObject = hit;
    complete = true;
  }
  if (!_indicator.name.empty()) {
    if (GameObject* marker =
            device().instantiate(_indicator, world_of(*hit, -1.0f), transform().rotation(), &game_object())) {
      _currentIndicator = marker->ref();
    }
  }
  if (!complete) return;
  const int dx = _SecondObject->c - _FirstObject->c;
  const int dy = _SecondObject->r - _FirstObject->r;
  // Neighbours differ by at most one each way: (2, 3) to (3, 4) is a diagonal, refused unless
  // allowed. A pair farther apart is forgotten, so the choice starts over.
  if (std::abs(dx) <= 1 && std::abs(dy) <= 1) {
    if (dx != 0 && dy != 0 && !_canTransitDiagonally) {
      clear_indicator();
      forget_pair();
      return;
    }
    // The pair stays stored after the swap, because resolve() needs it to put the gems back if no
    // line forms.
    DoSwapMotion(*_FirstObject, *_SecondObject);
    DoSwapTile(*_FirstObject, *_SecondObject);
    clear_indicator();
  } else {
    forget_pair();
    clear_indicator();
  }
}

void Main::resolve() {
  const std::vector<Cell> found = board_->find_match();
  if (!found.empty()) {
    // A gem where two lines cross counts once, as find_match() gives no repeats: 5 gems at 10
    // points add 50.
    _scoreTotal += static_cast<int>(found.size()) * _scoreIncrement;
    SendScoreOnNetwork();
    auto* audio = game_object().get_component<platform::AudioSource>();
    for (Cell cell : found) {
      if (audio && !MatchSound.empty()) audio->play_one_shot(MatchSound);
      if (!_particleEffectWhenMatch.name.empty()) {
        if (GameObject* fx = device().instantiate(_particleEffectWhenMatch, world_of(cell, -2.0f))) {
          device().destroy(*fx, kEffectSeconds);
        }
      }
      auto& slot = objects_[static_cast<size_t>(cell.c * board_->height() + cell.r)];
      if (GameObject* g = slot.get()) device().destroy(*g, kGemFadeSeconds);
      // The slot is emptied at once, although its gem lives on for kGemFadeSeconds, so that the
      // refill can use it.
      slot = {};
    }
    board_->clear(found);
    // Forgotten before the refill, or a later pass without lines would swap these two cells back.
    forget_pair();
    DoEmptyDown();
    return;
  }
  if (_FirstObject && _SecondObject) {
    // No line: the pair goes back.
    DoSwapMotion(*_FirstObject, *_SecondObject);
    DoSwapTile(*_FirstObject, *_SecondObject);
    forget_pair();
  }
}

void Main::DoSwapMotion(Cell a, Cell b) {
  auto* tweens = device().subsystem<platform::Tweens>();
  GameObject* ga = gem_at(a);
  GameObject* gb = gem_at(b);
  if (!tweens || !ga || !gb) return;
  const Vec3 pa = ga->transform().local_position();
  const Vec3 pb = gb->transform().local_position();
  track(tweens->move_local(*ga, pb, kSwapSeconds, platform::Ease::QuartOut));
  track(tweens->move_local(*gb, pa, kSwapSeconds, platform::Ease::QuartOut));
}

void Main::DoSwapTile(Cell a, Cell b) {
  if (!board_->inside(a) || !board_->inside(b)) return;
  board_->swap(a, b);
  const int h = board_->height();
  std::swap(objects_[static_cast<size_t>(a.c * h + a.r)], objects_[static_cast<size_t>(b.c * h + b.r)]);
}

// The board settles its kinds first and returns the moves. They are replayed in the same order
// because a later drop may land in a slot that an earlier one emptied.
void Main::DoEmptyDown() {
  const int h = board_->height();
  const std::vector<Drop> drops = board_->empty_down([this](int k) { return draw_kind(k); });
  for (const Drop& d : drops) {
    auto& to = objects_[static_cast<size_t>(d.c * h + d.to)];
    if (d.fresh) {
      if (GameObject* g = make_gem(board_->at({d.c, d.to}), world_of({d.c, d.from}))) to = g->ref();
    } else {
      std::swap(to, objects_[static_cast<size_t>(d.c * h + d.from)]);
    }
  }
  auto* tweens = device().subsystem<platform::Tweens>();
  if (!tweens) return;
  // Gems that did not fall get a tween too; while these run, busy() holds back the next search.
  for (int c = 0; c < board_->width(); ++c) {
    for (int r = 0; r < h; ++r) {
      if (GameObject* g = gem_at({c, r})) {
        track(tweens->move(*g, world_of({c, r}, -1.0f), kFallSeconds, platform::Ease::QuartOut));
      }
    }
  }
}

// Each run replaces the sparkles of the run before, so at most kSparklesPerRun are listed at a
// time.
void Main::DoShapeEffect() {
  for (auto& s : _currentParticleEffets) {
    if (GameObject* g = s.get()) device().destroy(*g);
  }
  _currentParticleEffets.clear();
  if (!board_ || _particleEffect.name.empty()) return;
  auto& random = device().random();
  for (int i = 0; i < kSparklesPerRun; ++i) {
    const int c = random.range(0, board_->width());
    const int r = random.range(0, board_->height());
    const float turn = random.range(0.0f, 1000.0f);
    // The angle grows unevenly with turn: 0 gives 0 degrees, 100 gives 90, 500 about 157 and 1000
    // about 169.
    const float degrees = 2.0f * std::atan(turn / 100.0f) * 57.29578f;
    const platform::Quat q = platform::quat_from_euler_deg({0.0f, 0.0f, degrees});
    if (GameObject* s = device().instantiate(_particleEffect, world_of({c, r}, -1.0f), q, &game_object())) {
      _currentParticleEffets.push_back(s->ref());
    }
  }
}

// Sends the whole running total, not the points just won.
void Main::SendScoreOnNetwork() {
  if (auto* game = instance<GamemanagerMatch3>()) game->AddScoreLocal(game->own_number(), _scoreTotal);
}

void Main::clear_indicator() {
  if (GameObject* m = _currentIndicator.get()) device().destroy(*m);
  _currentIndicator = {};
}

void Main::forget_pair() {
  _FirstObject.reset();
  _SecondObject.reset();
}

}  // namespace qb::games::match3
