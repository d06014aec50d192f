/*
 * Tests timed routines and delayed calls through a real Device, one fixed 1/60-second frame at a
 * time. Two components supply the coroutines and record what their steps did; the tests start
 * them, run a counted number of frames and compare the records, so the expected lists pin both the
 * order of steps and the frame they happen in. Starting a routine runs its first step at once,
 * which is why records exist before another frame has run.
 */
#include "platform/engine/Routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace qb::platform {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Countdown : Component {
  std::vector<std::string> shown;
  std::vector<long long> frames;
  Routine count_from(int n) {
    while (n > 0) {
      shown.push_back(std::to_string(n));
      frames.push_back(device().time().frame_count);
      --n;
      co_await wait_seconds(1.0f);
    }
    shown.push_back("GO");
  }
  Routine zero_waits() {
    frames.push_back(device().time().frame_count);
    co_await wait_seconds(0.0f);
    frames.push_back(device().time().frame_count);
    co_await next_frame();
    frames.push_back(device().time().frame_count);
  }
};

struct Fixture : ::testing::Test {
  Device d;
  Countdown* c = nullptr;
  void SetUp() override {
    d.scenes().add(0, "s", [](Scene& s) { s.create_object("counter").add_component<Countdown>(); });
    d.load_scene_now(0);
    d.run_frame(kFrame);
    c = d.scene()->find_component<Countdown>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) d.run_frame(kFrame);
  }
};

TEST_F(Fixture, FirstStepRunsAtOnceAndSecondsAreScaledTime) {
  c->start_routine("count", c->count_from(3));
  EXPECT_EQ(c->shown, (std::vector<std::string>{"3"})) << "the first number shows in the same frame";
  // The one-second wait ends on the 60th frame, so after 59 nothing new may show.
  frames(59);
  EXPECT_EQ(c->shown.size(), 1u);
  frames(1);
  EXPECT_EQ(c->shown, (std::vector<std::string>{"3", "2"}));
  // Each wait counts from the step that asked for it: "1" comes on the 60th of these frames and
  // "GO" on the 120th.
  frames(120);
  EXPECT_EQ(c->shown, (std::vector<std::string>{"3", "2", "1", "GO"}));
  EXPECT_FALSE(c->is_routine_running("count"));
}

TEST_F(Fixture, WaitZeroAndNextFrameResumeOnTheFollowingFrames) {
  const long long f0 = d.time().frame_count;
  c->start_routine("z", c->zero_waits());
  // The first step runs in f0 and each wait costs one frame, so f0 + 2 is the last entry; the
  // third frame must add nothing.
  frames(3);
  EXPECT_EQ(c->frames, (std::vector<long long>{f0, f0 + 1, f0 + 2}));
}

TEST_F(Fixture, StopByNameStopsOnlyThatNameAndTwiceIsHarmless) {
  c->start_routine("a", c->count_from(5));
  c->start_routine("b", c->count_from(5));
  c->stop_routine("a");
  c->stop_routine("a");
  c->stop_routine("never-started");
  EXPECT_FALSE(c->is_routine_running("a"));
  EXPECT_TRUE(c->is_routine_running("b"));
  frames(61);
  // Both first steps ran on starting, hence two "5"s; only "b" lives on to add "4" a second later.
  EXPECT_EQ(c->shown, (std::vector<std::string>{"5", "5", "4"}));
}

TEST_F(Fixture, HidingEndsRoutinesButNotDelayedCallsAndDestroyEndsBoth) {
  int calls = 0;
  c->start_routine("count", c->count_from(5));
  c->invoke("later", 0.5f, [&] { ++calls; });
  c->game_object().set_active(false);
  EXPECT_FALSE(c->is_routine_running("count"));
  EXPECT_TRUE(c->is_invoking("later"));
  // The call is due after 0.5 seconds, about 30 frames, so 31 leave one to spare.
  frames(31);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(c->shown.size(), 1u);

  c->game_object().set_active(true);
  c->start_routine("hidden-later", c->count_from(2));
  c->invoke_repeating("tick", 0.1f, 0.1f, [&] { ++calls; });
  c->game_object().set_active(false);
  c->start_routine("refused", c->count_from(2));
  EXPECT_TRUE(d.log().contains("is hidden or destroyed"));
  d.destroy_immediate(c->game_object());
  // 30 frames are half a second, enough for several 0.1-second ticks had the call survived.
  frames(30);
  EXPECT_EQ(calls, 1) << "delayed calls end with the object";
}

TEST_F(Fixture, RepeatingCallsAndCancel) {
  int calls = 0;
  c->invoke_repeating("tick", 0.0f, 0.5f, [&] { ++calls; });
  frames(1);
  EXPECT_EQ(calls, 1);
  // Repeats are due 0.5 and 1.0 seconds after the first due time, so 60 more frames take the count
  // from 1 to 3.
  frames(60);
  EXPECT_EQ(calls, 3);
  c->cancel_invoke("tick");
  frames(60);
  EXPECT_EQ(calls, 3);
}

struct Nested : Component {
  std::vector<std::string> log_;
  std::vector<std::string>* out = &log_;
  Routine child() {
    log_.push_back("child-1");
    co_await next_frame();
    log_.push_back("child-2");
  }
  Routine parent() {
    log_.push_back("parent-1");
    // The child runs within this same step up to its first wait, so "child-1" directly follows
    // "parent-1".
    co_await child();
    log_.push_back("parent-2");
    co_await end_of_frame();
    log_.push_back("end-of-frame");
    co_await wait_until([this] { return flag; });
    log_.push_back("flag");
  }
  Routine self_stopper() {
    out->push_back("before");
    co_await next_frame();
    // Stopping only marks the entry, so this coroutine's frame stays valid until the step
    // suspends; it is then swept and "never" is not reached.
    stop_routine("self");
    d_destroy = true;
    game_object().scene().device().destroy_immediate(game_object());
    out->push_back("after");  // the frame keeps running to its next wait
    co_await next_frame();
    out->push_back("never");
  }
  Routine thrower() {
    co_await next_frame();
    throw std::runtime_error("boom");
  }
  bool flag = false;
  bool d_destroy = false;
};

TEST(Routines, NestedEndOfFrameUntilAndSelfStop) {
  Device d;
  d.scenes().add(0, "s", [](Scene& s) {
    s.create_object("n").add_component<Nested>();
    s.create_object("m").add_component<Nested>();
  });
  d.load_scene_now(0);
  d.run_frame(kFrame);
  auto all = d.scene()->find_components<Nested>();
  Nested* n = all[0];
  Nested* m = all[1];
  n->start_routine("p", n->parent());
  EXPECT_EQ(n->log_, (std::vector<std::string>{"parent-1", "child-1"}));
  // The frame pass finishes the child and carries the parent to its end-of-frame wait, which the
  // end pass of the same frame then resumes.
  d.run_frame(kFrame);
  EXPECT_EQ(n->log_,
            (std::vector<std::string>{"parent-1", "child-1", "child-2", "parent-2", "end-of-frame"}));
  // The flag is still false here, so the routine must stay waiting through this frame.
  d.run_frame(kFrame);
  n->flag = true;
  d.run_frame(kFrame);
  EXPECT_EQ(n->log_.back(), "flag");

  // The routine stops itself and destroys its own object mid-step; the journal outlives it.
  std::vector<std::string> journal;
  m->out = &journal;
  m->start_routine("self", m->self_stopper());
  // Started after "self", so the next pass reaches it only once its object has been destroyed.
  m->start_routine("t", m->thrower());
  d.run_frame(kFrame);
  d.run_frame(kFrame);
  EXPECT_EQ(journal, (std::vector<std::string>{"before", "after"}));
}

TEST(Routines, ExceptionEndsTheRoutineWithAnError) {
  Device d;
  d.scenes().add(0, "s", [](Scene& s) { s.create_object("n").add_component<Nested>(); });
  d.load_scene_now(0);
  auto* n = d.scene()->find_component<Nested>();
  n->start_routine("t", n->thrower());
  // The throw comes after a one-frame wait, so it happens inside this frame's pass and must not
  // escape run_frame.
  d.run_frame(kFrame);
  EXPECT_FALSE(n->is_routine_running("t"));
  EXPECT_TRUE(d.log().contains("failed with an exception"));
}

}  // namespace
}  // namespace qb::platform
