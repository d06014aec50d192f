/*
 * Drives an Animator through whole device frames and checks its states, triggers, timing and
 * poses. The fixture makes one scene with a figure that carries a sprite and an animator; each
 * test adds parameters, then states, then transitions, and runs one frame to enter the first
 * state. Times follow from counting frames of 0.02 s, and the frame that enters a state counts
 * towards its time.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/render/model/SpriteRenderer.h"

namespace qb::platform {
namespace {

struct AnimatorTest : ::testing::Test {
  Device d;
  GameObject* obj = nullptr;
  SpriteRenderer* sprite = nullptr;
  Animator* anim = nullptr;

  AnimatorTest() {
    d.scenes().add(0, "s", [](Scene&) {});
    // The scene must be loaded before objects can be created in it.
    d.load_scene_now(0);
    obj = &d.scene()->create_object("figure");
    sprite = &obj->add_component<SpriteRenderer>();
    anim = &obj->add_component<Animator>();
  }
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) d.run_frame(dt);
  }
};

// A walking figure whose "jump" boolean switches between two looping picture sequences.
TEST_F(AnimatorTest, BooleanSwitchesStatesBothWaysAndFramesAdvanceAtTheirRate) {
  anim->add_bool("jump");
  anim->add_state({.name = "Idle", .frames = {"idle0", "idle1"}, .frames_per_second = 10.0f});
  anim->add_state({.name = "Jump",
                   .frames = {"jump0", "jump1", "jump2"},
                   .frames_per_second = 10.0f,
                   .loop_frames = false});
  // The pair covers both values of the boolean, so the figure can go there and back.
  anim->add_transition({"Idle", "Jump", {{"jump", true}}});
  anim->add_transition({"Jump", "Idle", {{"jump", false}}});

  frames(1);
  EXPECT_EQ(anim->current_state(), "Idle");
  EXPECT_EQ(sprite->sprite, "idle0");
  frames(5);  // 0.12 s in: the second picture, looping after 0.2 s
  EXPECT_EQ(sprite->sprite, "idle1");
  // 11 frames make 0.22 s, so the raw index 2 wraps round to 0.
  frames(5);
  EXPECT_EQ(sprite->sprite, "idle0");

  anim->set_bool("jump", true);
  frames(1);
  EXPECT_EQ(anim->current_state(), "Jump");
  EXPECT_TRUE(anim->get_bool("jump")) << "booleans are not consumed";
  // 0.62 s in Jump gives a raw index of 6, well past the last of three pictures.
  frames(30);
  EXPECT_EQ(anim->current_state(), "Jump") << "a state without a duration stays";
  EXPECT_EQ(sprite->sprite, "jump2") << "a sequence that does not loop holds its last picture";

  anim->set_bool("jump", false);
  frames(1);
  EXPECT_EQ(anim->current_state(), "Idle");
}

// A bird's "Flap": a trigger from any state into a timed state that returns to Idle by itself.
TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionAndATimedStateMovesOnCarryingTheLeftover) {
  anim->add_trigger("Flap");
  anim->add_state({.name = "Idle"});
  anim->add_state({.name = "Flap", .duration = 0.25f, .next = "Idle"});
  // kAnyState is a string_view, which does not convert to std::string by itself.
  anim->add_transition({std::string(Animator::kAnyState), "Flap", {{"Flap"}}});
  frames(1);

  anim->set_trigger("Flap");
  anim->set_trigger("Flap");  // twice before a tick is still one flap
  frames(1);
  EXPECT_EQ(anim->current_state(), "Flap");
  EXPECT_FALSE(anim->is_trigger_set("Flap"));
  // Entering sets the time to 0 and the same tick then adds 0.02 s.
  EXPECT_FLOAT_EQ(anim->state_time(), 0.02f);

  frames(5);                  // 0.12 s
  anim->set_trigger("Flap");  // a flap while flapping restarts the state
  // The time was 0.12 s, so 0.02 s afterwards shows a restart and not a trigger that was
  // swallowed.
  frames(1);
  EXPECT_EQ(anim->current_state(), "Flap");
  EXPECT_FLOAT_EQ(anim->state_time(), 0.02f);

  // Twelve frames since the restart, still short of the 0.25 s duration.
  frames(11);  // 0.24 s in Flap
  EXPECT_EQ(anim->current_state(), "Flap");
  d.run_frame(0.05f);  // passes 0.25 by 0.04
  EXPECT_EQ(anim->current_state(), "Idle");
  // Compared with a tolerance because the time is a sum of many float steps.
  EXPECT_NEAR(anim->state_time(), 0.04f, 1e-5f);
  frames(10);
  EXPECT_EQ(anim->current_state(), "Idle") << "no transition fires without its trigger";
}

TEST_F(AnimatorTest, TriggerThatNoTransitionCanUseStaysSetUntilOneCanOrItIsReset) {
  anim->add_bool("ready");
  anim->add_trigger("go");
  anim->add_state({.name = "Wait"});
  anim->add_state({.name = "Gone"});
  // The trigger's condition gives no value, as only being set counts.
  anim->add_transition({"Wait", "Gone", {{"ready", true}, {"go"}}});
  frames(1);
  // `ready` is still false, so the transition cannot be taken and must leave the trigger alone.
  anim->set_trigger("go");
  frames(3);
  EXPECT_EQ(anim->current_state(), "Wait");
  EXPECT_TRUE(anim->is_trigger_set("go"));
  anim->set_bool("ready", true);
  frames(1);
  EXPECT_EQ(anim->current_state(), "Gone");
  EXPECT_FALSE(anim->is_trigger_set("go"));

  // `ready` is still true, so a set `go` would leave Wait at once; only the reset below keeps the
  // figure there.
  anim->play("Wait");
  anim->set_trigger("go");
  anim->reset_trigger("go");
  frames(1);
  EXPECT_EQ(anim->current_state(), "Wait");
  anim->set_trigger("unknown");  // warns, changes nothing
  EXPECT_FALSE(anim->is_trigger_set("unknown"));
}

// Score it's "disappear": the picture (a child) shrinks and fades over the state's duration.
TEST_F(AnimatorTest, TimedStateEasesTheTargetsScaleAndAlphaFromTheirValuesOnEntry) {
  GameObject& picture = d.scene()->create_object("picture", obj);
  auto& look = picture.add_component<SpriteRenderer>();
  // Alpha and scale start away from 1, so the test would notice easing from a fixed default
  // instead of the values on entry.
  look.color.a = 0.8f;
  picture.transform().set_local_scale({2.0f, 2.0f, 1.0f});
  int entered = 0;
  int left = 0;
  // Set before the state is entered, because the target's scale and alpha are captured at that
  // moment.
  anim->target = picture.ref();
  anim->add_trigger("disappear");
  anim->add_state({.name = "Idle"});
  anim->add_state({.name = "Disappear",
                   .duration = 0.2f,
                   .scale_to = Vec3{0.0f, 0.0f, 1.0f},
                   .alpha_to = 0.0f,
                   .on_enter = [&] { ++entered; },
                   .on_exit = [&] { ++left; }});
  anim->add_transition({std::string(Animator::kAnyState), "Disappear", {{"disappear"}}});
  frames(1);
  anim->set_trigger("disappear");
  frames(1);  // entered, then 0.02 s in
  EXPECT_EQ(entered, 1);
  frames(4);  // 0.1 s: half way, linear
  // Half of the way from 2 to 0 is 1, and from 0.8 to 0 is 0.4.
  EXPECT_NEAR(picture.transform().local_scale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(look.color.a, 0.4f, 1e-4f);
  // 0.3 s is past the 0.2 s duration. With no `next` the state holds its final pose, and on_exit
  // does not run.
  frames(10);
  EXPECT_EQ(picture.transform().local_scale(), (Vec3{0.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(look.color.a, 0.0f);
  EXPECT_EQ(sprite->color.a, 1.0f) << "the animator's own object is not driven";
  EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace qb::platform
