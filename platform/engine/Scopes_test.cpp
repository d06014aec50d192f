/*
 * Exercises scopes through a real Device: a scene with one plain object and one that outlives
 * scopes, a template that builds a piece with a child, and a component whose work runs until
 * something ends it. The tests open scopes, make objects or start work, close a scope or load a
 * scene, and then look up by name what is left. The fixture's component pointers belong to the
 * scene loaded in SetUp().
 */
#include "platform/engine/Scopes.h"

#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace qb::platform {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts the frames its routine has run and the delayed calls that fired.
struct Ticker : Component {
  int steps = 0;
  int calls = 0;
  // Has no exit of its own, so a routine that is no longer running was ended from outside.
  Routine run() {
    for (;;) {
      ++steps;
      co_await next_frame();
    }
  }
  // Both kinds of work share one name, which lets a test ask is_routine_running() and
  // is_invoking() about the same start.
  void start_both(const char* name) {
    start_routine(name, run());
    invoke_repeating(name, 0.0f, kFrame, [this] { ++calls; });
  }
};

struct ScopeTest : ::testing::Test {
  Device d;
  Ticker* actor = nullptr;  // an object of the scene, made before any scope
  Ticker* hud = nullptr;    // outlives scopes
  void SetUp() override {
    // The child is made while the template is being built, so it shows whether objects created
    // during instantiate() go with the scope too.
    d.templates().add("piece", [](GameObject& o) {
      o.add_component<Ticker>();
      o.scene().create_object("piece_child", &o);
    });
    d.scenes().add(0, "s", [](Scene& s) {
      s.create_object("actor").add_component<Ticker>();
      GameObject& h = s.create_object("hud");
      h.set_outlives_scopes(true);
      h.add_component<Ticker>();
    });
    d.load_scene_now(0);
    actor = d.scene()->find("actor")->get_component<Ticker>();
    hud = d.scene()->find("hud")->get_component<Ticker>();
    // One frame passes with no scope open, before any test starts its own work.
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) d.run_frame(kFrame);
  }
  bool alive(const char* name) const { return d.scene()->find(name) != nullptr; }
};

TEST_F(ScopeTest, ClosingEndsWhatWasStartedAndDestroysWhatWasMadeWhileOpenOnly) {
  actor->start_both("before");  // started before the scope: not its business
  const ScopeId match = d.open_scope();
  actor->start_both("during");
  hud->start_both("during");
  GameObject* piece = d.instantiate("piece");
  ASSERT_NE(piece, nullptr);
  piece->get_component<Ticker>()->start_both("own");
  d.scene()->create_object("loose");
  d.scene()->create_object("hud_line", d.scene()->find("hud"));      // under an object that outlives
  d.scene()->create_object("actor_part", d.scene()->find("actor"));  // under an object made before
  EXPECT_EQ(piece->scope(), match);
  frames(2);

  d.close_scope(match);
  EXPECT_FALSE(d.scope_open(match));
  EXPECT_TRUE(actor->is_routine_running("before"));
  EXPECT_TRUE(actor->is_invoking("before"));
  EXPECT_FALSE(actor->is_routine_running("during"));
  EXPECT_FALSE(actor->is_invoking("during"));
  EXPECT_TRUE(hud->is_routine_running("during")) << "what runs on an object that outlives scopes goes on";
  EXPECT_TRUE(hud->is_invoking("during"));
  EXPECT_FALSE(alive("piece"));
  EXPECT_FALSE(alive("piece_child"));
  EXPECT_FALSE(alive("loose"));
  EXPECT_TRUE(alive("hud_line"));
  EXPECT_FALSE(alive("actor_part")) << "made during the scope, under an object made before it";
  EXPECT_TRUE(alive("actor"));
  EXPECT_TRUE(alive("hud"));

  // Being listed as running is not enough: the count must rise over three more frames to show that
  // the routine is still resumed.
  const int steps = actor->steps;
  frames(3);
  EXPECT_GT(actor->steps, steps) << "the routine started before the scope still runs";
  d.close_scope(match);  // a second close is harmless
  d.close_scope(0);
}

TEST_F(ScopeTest, NestedScopesCloseWithTheirParentAndAReopenedScopeGathersOnlyItsOwn) {
  const ScopeId outer = d.open_scope();
  d.scene()->create_object("outer_thing");
  const ScopeId inner = d.open_scope();
  d.scene()->create_object("inner_thing");
  actor->start_both("inner");
  EXPECT_EQ(d.current_scope(), inner);

  d.close_scope(inner);
  EXPECT_FALSE(alive("inner_thing"));
  EXPECT_FALSE(actor->is_routine_running("inner"));
  EXPECT_TRUE(alive("outer_thing"));
  EXPECT_EQ(d.current_scope(), outer);

  const ScopeId inner2 = d.open_scope();
  d.scene()->create_object("inner2_thing");
  d.close_scope(outer);  // takes the scope inside it along
  EXPECT_FALSE(d.scope_open(inner2));
  EXPECT_FALSE(alive("outer_thing"));
  EXPECT_FALSE(alive("inner2_thing"));
  EXPECT_EQ(d.current_scope(), 0u);

  // Opened again (a new match): only what is made now belongs to it, and an old id closes nothing.
  const ScopeId again = d.open_scope();
  // Ids are not reused, which is why closing `outer` again below cannot touch what the new scope
  // gathered.
  EXPECT_NE(again, outer);
  d.scene()->create_object("new_thing");
  actor->start_both("new");
  d.close_scope(outer);
  EXPECT_TRUE(alive("new_thing"));
  EXPECT_TRUE(actor->is_routine_running("new"));
  d.close_scope(again);
  EXPECT_FALSE(alive("new_thing"));
  EXPECT_FALSE(actor->is_routine_running("new"));
}

TEST_F(ScopeTest, AScopeClosedByOneOfItsOwnCallsEndsAndASceneLoadClosesAll) {
  const ScopeId s = d.open_scope();
  GameObject* piece = d.instantiate("piece");
  ASSERT_NE(piece, nullptr);
  Ticker* t = piece->get_component<Ticker>();
  // The call belongs to the scope it closes and sits on an object of that scope, so the close
  // happens while its own callback is running. The lambda copies the id and reaches the device
  // through the fixture, not through the piece.
  t->invoke("close", 0.0f, [this, s] { d.close_scope(s); });
  frames(2);
  EXPECT_FALSE(alive("piece"));
  EXPECT_EQ(d.current_scope(), 0u);

  // Left open, so it is the scene load that has to bring the current scope back to 0.
  d.open_scope();
  d.load_scene_now(0);
  EXPECT_EQ(d.current_scope(), 0u) << "scopes belong to the scene";
  d.scene()->create_object("fresh");
  EXPECT_EQ(d.scene()->find("fresh")->scope(), 0u);
}

}  // namespace
}  // namespace qb::platform
