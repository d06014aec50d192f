#pragma once
// The Score it scene on the two-device harness, with helpers that play it the way a person does:
// taps and drags on the ball, buttons by name.
#include <gtest/gtest.h>

#include <string>

#include "games/score_it/Ball.h"
#include "games/score_it/Basket.h"
#include "games/score_it/Scene.h"
#include "games/score_it/ScoreitGameManager.h"
#include "games/score_it/TheBall.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingSoundOutput.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/input/Input.h"
#include "testing/Harness.h"
#include "testing/UiDriver.h"

namespace qb::games::score_it {

using platform::Vec2;
using platform::Vec3;

class ScoreitFixture : public ::testing::Test {
 protected:
  testing::Harness h{testing::game_options(register_scene, 1.0f / 60.0f)};

  ScoreitFixture() {
    testing::open_game(h, kBuildIndex);
  }

  platform::Device& dev(int i) { return h.device(i); }
  ScoreitGameManager& game(int i) { return *dev(i).scene()->find_component<ScoreitGameManager>(); }
  TheBall& shooter(int i) { return *dev(i).scene()->find_component<TheBall>(); }
  Basket& basket(int i) { return *dev(i).scene()->find_component<Basket>(); }
  platform::Input& input(int i) { return *dev(i).subsystem<platform::Input>(); }
  // The ball waiting to be shot, or null.
  Ball* waiting(int i) {
    auto* b = shooter(i).Ball.get();
    return b ? b->get_component<Ball>() : nullptr;
  }
  int ball_count(int i) { return static_cast<int>(dev(i).scene()->find_components<Ball>().size()); }
  int sound_count(int i, const std::string& clip) {
    auto& out = dynamic_cast<platform::RecordingSoundOutput&>(dev(i).subsystem<platform::AudioSystem>()->output());
    return out.count(platform::RecordingSoundOutput::Op::Play, clip);
  }

  Vec2 screen_of(int i, Vec2 world) {
    const Vec3 s = platform::Camera::main(dev(i))->world_to_screen_point({world.x, world.y, 0.0f});
    return {s.x, s.y};
  }
  void press(int i, Vec2 world) { input(i).pointer_down(screen_of(i, world)); }
  void move(int i, Vec2 world) { input(i).pointer_move(screen_of(i, world)); }
  void release(int i, Vec2 world) { input(i).pointer_up(screen_of(i, world)); }
  static Vec2 at_angle(Vec2 from, float degrees, float length) {
    const float r = degrees * platform::kDeg2Rad;
    return from + Vec2{std::cos(r), std::sin(r)} * length;
  }
  Vec2 ball_position(int i) {
    const Vec3 p = waiting(i)->transform().position();
    return {p.x, p.y};
  }

  // Taps the waiting ball on device i and drags from it at `degrees` until the pointer is `length`
  // world units away (1.5 fires with the scene's values), then lets go.
  void shoot(int i, float degrees, float length = 1.5f) {
    ASSERT_NE(waiting(i), nullptr) << "no ball waiting";
    const Vec2 from = ball_position(i);
    press(i, from);
    h.step();
    move(i, at_angle(from, degrees, length));
    h.step();
    release(i, at_angle(from, degrees, length));
    h.step();
  }
  // Stops the basket of device i where it stands after moving it to `at`.
  void hold_basket(int i, Vec2 at) {
    basket(i).speed = 0.0f;
    basket(i).transform().set_position({at.x, at.y, 0.0f});
  }
  // Single player on the master, the basket held straight above the first ball.
  void single_player(Vec2 basket_at = {0.0f, 1.8f}) {
    hold_basket(0, basket_at);
    ASSERT_TRUE(testing::click(dev(0), "PlayButton"));
    ASSERT_NE(waiting(0), nullptr) << "the first ball is there at once";
  }
};

}  // namespace qb::games::score_it
