/*
 * Drives a Device through whole frames and checks what its components saw. Most device tests
 * register a scene builder, load the scene with load_scene_now, step with run_frame, then compare
 * a journal of lifecycle calls or look objects up in the scene. Loading already runs awake and
 * on_enable, while start and update need a frame, so where an expectation stands matters as much
 * as its value. The last two tests exercise the Random generator alone, without a device.
 */
#include "platform/engine/Device.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"

namespace qb::platform {
namespace {

// Sixty of these steps make about one second, so a frame count converts directly to a delay: 0.5 s
// is 30 frames.
constexpr float kFrame = 1.0f / 60.0f;

// Records every lifecycle call, tagged with the object's name, into a shared journal.
struct Journal : Component {
  explicit Journal(std::vector<std::string>& out) : out_(&out) {}
  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  // The name is read at the time of the call, giving entries such as "a:awake".
  void note(const char* what) { out_->push_back(game_object().name() + ":" + what); }
  // Not owned. Tests declare the vector before the Device, so it is destroyed after the components
  // that write to it.
  std::vector<std::string>* out_;
};

struct Manager : Component {
  // Registering in awake, not in start, is what lets another component's start find the manager
  // whatever the creation order.
  void awake() override { register_instance(this); }
};

// Looks up the manager in start(): works only if every awake ran before any start.
struct Client : Component {
  Manager* seen = nullptr;
  void start() override { seen = instance<Manager>(); }
};

// Matches whole entries, object name included, so "a:destroy" does not count another object's
// destroy.
int count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

TEST(Device, SceneComponentsAreAllCreatedBeforeAnyStarts) {
  Device d;
  d.scenes().add(0, "hub", [](Scene& s) {
    s.create_object("client").add_component<Client>();  // created before the manager exists
    s.create_object("manager").add_component<Manager>();
  });
  ASSERT_TRUE(d.load_scene_now(0));
  // Loading does not run start; this first frame does, and only then is `seen` filled.
  d.run_frame(kFrame);
  auto* client = d.scene()->find_component<Client>();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->seen, d.scene()->find_component<Manager>());
}

TEST(Device, LifecycleOrderAndEndOfFrameDestroy) {
  std::vector<std::string> j;
  Device d;
  d.scenes().add(0, "s", [&](Scene& s) { s.create_object("a").add_component<Journal>(j); });
  d.load_scene_now(0);
  EXPECT_EQ(j, (std::vector<std::string>{"a:awake", "a:enable"}));
  d.run_frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update"}));

  GameObject* a = d.scene()->find("a");
  Ref<GameObject> ref = a->ref();
  a->destroy();
  EXPECT_TRUE(ref.alive()) << "destroy waits for the end of the frame";
  d.run_frame(kFrame);
  EXPECT_FALSE(ref.alive());
  EXPECT_EQ(count(j, "a:destroy"), 1);
  // The journal now ends with update, disable, destroy, so the third entry from the end is the
  // update of the last frame.
  EXPECT_EQ(j[j.size() - 3], "a:update") << "the object still ticked in the frame it was destroyed";
  // A second destroy of a gone object is a defined no-op.
  d.run_frame(kFrame);
  EXPECT_EQ(count(j, "a:destroy"), 1);
}

TEST(Device, HiddenObjectsAreNotCreatedUntilShownAndHidingDisables) {
  std::vector<std::string> j;
  Device d;
  d.scenes().add(0, "s", [&](Scene& s) {
    auto& panel = s.create_object("panel");
    s.create_object("row", &panel).add_component<Journal>(j);
    // The row already has its component here, yet it gets no awake: those calls wait until the
    // scene builder has returned, and by then the panel is hidden.
    panel.set_active(false);
  });
  d.load_scene_now(0);
  d.run_frame(kFrame);
  EXPECT_TRUE(j.empty());
  GameObject* panel = d.scene()->find("panel");
  panel->set_active(true);
  // Showing the panel runs the row's first awake and its enable inside set_active, without a frame
  // in between.
  EXPECT_EQ(j, (std::vector<std::string>{"row:awake", "row:enable"}));
  d.run_frame(kFrame);
  panel->set_active(false);
  EXPECT_EQ(j.back(), "row:disable");
  // A hidden parent is enough to keep the row out of find_active, while find still returns it.
  EXPECT_EQ(d.scene()->find_active("row"), nullptr);
  EXPECT_NE(d.scene()->find("row"), nullptr);
}

TEST(Device, ObjectsCreatedDuringUpdateStartNextFrameBeforeTheirFirstTick) {
  std::vector<std::string> j;
  struct Spawner : Component {
    std::vector<std::string>* j = nullptr;
    // Limits the spawner to one object; without it the second frame would add another "late" and
    // the journal would no longer match.
    bool done = false;
    void update() override {
      if (done) return;
      done = true;
      scene().create_object("late").add_component<Journal>(*j);
    }
  };
  Device d;
  // add_component returns the new component, so its pointer is set before the first frame can call
  // update.
  d.scenes().add(0, "s", [&](Scene& s) { s.create_object("spawner").add_component<Spawner>().j = &j; });
  d.load_scene_now(0);
  d.run_frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"late:awake", "late:enable"}));
  d.run_frame(kFrame);
  EXPECT_EQ(j, (std::vector<std::string>{"late:awake", "late:enable", "late:start", "late:update"}));
}

TEST(Device, SceneLoadHappensAtTheEndOfTheFrameAndUnknownIndexKeepsTheScene) {
  std::vector<std::string> j;
  Device d;
  d.scenes().add(0, "hub", [&](Scene& s) { s.create_object("hub").add_component<Journal>(j); });
  d.scenes().add(3, "game", [&](Scene& s) { s.create_object("game").add_component<Journal>(j); });
  d.load_scene_now(0);
  d.run_frame(kFrame);
  d.load_scene(3);
  // load_scene only records the request, so the old index stays until the next frame ends.
  EXPECT_EQ(d.active_scene_index(), 0);
  d.run_frame(kFrame);
  EXPECT_EQ(d.active_scene_index(), 3);
  // One update comes from the frame before the request and one from the frame that ends with the
  // swap.
  EXPECT_EQ(count(j, "hub:update"), 2) << "the old scene finishes its frame";
  EXPECT_EQ(count(j, "hub:destroy"), 1);

  d.load_scene(42);
  d.run_frame(kFrame);
  EXPECT_EQ(d.active_scene_index(), 3);
  EXPECT_TRUE(d.log().contains("no scene has that build index"));
  EXPECT_FALSE(d.load_scene_now(-1));
}

TEST(Device, TemplatesAreCopiedWithTheirComponentsCreated) {
  std::vector<std::string> j;
  Device d;
  d.templates().add("Row", [&](GameObject& o) {
    o.add_component<Journal>(j);
    o.scene().create_object("label", &o);
  });
  d.scenes().add(0, "s", [](Scene& s) { s.create_object("list"); });
  d.load_scene_now(0);
  GameObject* list = d.scene()->find("list");
  GameObject* row = d.instantiate("Row", Vec3{1, 2, 0}, Quat{1, 0, 0, 0}, list);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->transform().parent(), &list->transform());
  EXPECT_NE(row->transform().find("label"), nullptr);
  // No frame has run, so start is absent; the label has no components and adds no entries.
  EXPECT_EQ(j, (std::vector<std::string>{"Row:awake", "Row:enable"}));
  EXPECT_EQ(d.instantiate("Missing"), nullptr);
  EXPECT_TRUE(d.log().contains("no template has that name"));
}

TEST(Device, DestroyAfterDelayAndImmediateDestroyOfChildren) {
  Device d;
  d.scenes().add(0, "s", [](Scene& s) {
    auto& p = s.create_object("parent");
    s.create_object("child", &p);
    s.create_object("timed");
  });
  d.load_scene_now(0);
  Ref<GameObject> timed = d.scene()->find("timed")->ref();
  d.destroy(*timed, 0.5f);
  // 29 frames are about 0.483 s, just short of the delay. The two further frames reach about 0.517
  // s, so the result does not hang on how rounding places frame 30.
  for (int i = 0; i < 29; ++i) d.run_frame(kFrame);
  EXPECT_TRUE(timed.alive());
  d.run_frame(kFrame);
  d.run_frame(kFrame);
  EXPECT_FALSE(timed.alive());

  // The reference is taken first because the child can no longer be looked up once its parent is
  // destroyed.
  Ref<GameObject> child = d.scene()->find("child")->ref();
  d.destroy_immediate(*d.scene()->find("parent"));
  EXPECT_FALSE(child.alive());
  EXPECT_EQ(d.scene()->find("child"), nullptr);
}

TEST(Device, TwoDevicesKeepSeparateInstancesSettingsAndRandom) {
  DeviceConfig ca;
  ca.name = "master";
  ca.seed = 7;
  // Copied after the seed is set, so both devices start from seed 7 and differ only in name.
  DeviceConfig cb = ca;
  cb.name = "friend";
  Device a(ca);
  Device b(cb);
  for (Device* d : {&a, &b}) {
    d->scenes().add(0, "s", [](Scene& s) { s.create_object("m").add_component<Manager>(); });
    d->load_scene_now(0);
  }
  Manager* ma = a.instances().get<Manager>();
  Manager* mb = b.instances().get<Manager>();
  ASSERT_NE(ma, nullptr);
  ASSERT_NE(mb, nullptr);
  EXPECT_NE(ma, mb);
  EXPECT_EQ(&ma->device(), &a);

  a.settings().set_string("PlayerName", "Ann");
  EXPECT_EQ(b.settings().get_string("PlayerName"), "");
  // Each device makes its first draw here. With a shared generator these would be the first and
  // second draws of one sequence.
  EXPECT_EQ(a.random().range(0, 1000), b.random().range(0, 1000)) << "same seed, same draw";

  a.load_scene_now(0);
  EXPECT_NE(a.instances().get<Manager>(), ma) << "a reload registers the new scene's instance";
}

TEST(Device, PhysicsTicksRunAtTheFixedStep) {
  struct Counter : Component {
    int fixed = 0;
    void fixed_update() override { ++fixed; }
  };
  Device d;
  d.scenes().add(0, "s", [](Scene& s) { s.create_object("c").add_component<Counter>(); });
  d.load_scene_now(0);
  for (int i = 0; i < 60; ++i) d.run_frame(kFrame);
  auto* c = d.scene()->find_component<Counter>();
  // 60 frames cover one second, and 50 ticks in that time mean a fixed step of 0.02 s. The
  // tolerance of one allows for a remainder not yet used up.
  EXPECT_NEAR(c->fixed, 50, 1);
  d.set_time_scale(0.0f);
  const int before = c->fixed;
  // At time scale zero frames still run but scaled time stands still, so no further physics tick
  // falls due.
  for (int i = 0; i < 10; ++i) d.run_frame(kFrame);
  EXPECT_EQ(c->fixed, before);
}

TEST(Random, BoundsAreRespected) {
  Random r(1);
  bool saw_low = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(0, 36);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 36);
    // Shows that the lower bound can really be drawn: 2000 draws over 36 values give each about 55
    // hits.
    saw_low |= v == 0;
    const float f = r.range(-1.5f, 2.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 2.5f);
    const float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
  EXPECT_TRUE(saw_low);
}

// The first bound is inclusive and the second exclusive, whichever is larger: a coin's spin of
// range(-1, -3) is -1 or -2. Floats take their bounds in either order, both inclusive.
TEST(Random, IntegerRangeRunsFromTheFirstBoundTowardsTheSecondInEitherDirection) {
  struct Case {
    int a, b;
    std::set<int> values;
  };
  // Equal bounds give that bound rather than an empty range, and neighbouring bounds such as 5, 6
  // or 6, 5 leave only the first.
  const Case cases[] = {
      {3, 8, {3, 4, 5, 6, 7}}, {-1, -3, {-1, -2}}, {5, 2, {5, 4, 3}}, {5, 5, {5}}, {5, 6, {5}}, {6, 5, {6}}};
  Random r(7);
  for (const Case& c : cases) {
    std::set<int> seen;
    // With at most five possible values, 400 draws make a missing one practically impossible, so
    // comparing sets catches gaps as well as strays.
    for (int i = 0; i < 400; ++i) seen.insert(r.range(c.a, c.b));
    EXPECT_EQ(seen, c.values) << c.a << ", " << c.b;
  }
  for (int i = 0; i < 400; ++i) {
    const float f = r.range(2.0f, -1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 2.0f);
  }
  EXPECT_EQ(r.range(1.5f, 1.5f), 1.5f);
}

}  // namespace
}  // namespace qb::platform
