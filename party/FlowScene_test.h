/*
 * Builds one scene from a SceneSpec on two devices, m() and f(), and plays them to the points that
 * tests start from. build() comes first, because the other methods go through the harness it
 * makes. match_on() makes the party and waits for both matches, and results_on() carries on from
 * there; both answer with a bool for the test to assert. Components are looked up again at each
 * call, so the accessors still work after a scene reload, while a reference kept from before it
 * may not.
 */
#pragma once
// Two devices on one test-game scene built with the traits a test chooses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "party/MatchFlow.h"
#include "party/MenuController.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/net/NetworkView.h"
#include "testing/Harness.h"
#include "testing/TestGame.h"
#include "testing/UiDriver.h"

namespace qb::party {

inline constexpr int kTraitScene = 60;

struct SceneSpec {
  testing::TestFamily family = testing::TestFamily::First;
  FlowTraits flow = testing::first_family_traits();
  MenuTraits menu = {};
  PartyTraits party = {};
};

// Takes the defaults of SceneSpec, so changing those members changes each case that starts from
// this spec.
inline SceneSpec first_spec() {
  return {};
}
inline SceneSpec second_spec() {
  return {testing::TestFamily::Second, testing::second_family_traits(FlowTraits::Announce::ByScores),
          MenuTraits::second_family(), PartyTraits::second_family()};
}
// The own flow played by the first family's test manager (no score pattern is used).
inline SceneSpec own_spec() {
  return {testing::TestFamily::First, FlowTraits::own(), MenuTraits::own(), PartyTraits::own()};
}

struct FlowScene {
  std::unique_ptr<testing::Harness> h;

  void build(const SceneSpec& spec, bool with_names = true, double one_way_delay = 0.0) {
    testing::HarnessOptions o;
    o.one_way_delay = one_way_delay;
    o.setup = [spec](platform::Device& d) {
      // An empty scene at index 0, where the cases that leave the game for the hub land.
      d.scenes().add(0, "hub", [](platform::Scene&) {});
      testing::register_test_scene(d.scenes(), kTraitScene, spec.family, spec.flow, spec.menu, spec.party);
    };
    h = std::make_unique<testing::Harness>(o);
    // Without names the nickname panel is open after the first step, which the nickname cases rely
    // on.
    if (with_names) {
      m().settings().set_string("PlayerName", "Ann");
      f().settings().set_string("PlayerName", "Bob");
    }
    h->load_scene(kTraitScene);
    h->step();
    // Set on the components of the loaded scene, so it has to follow load_scene().
    for (auto* d : {&m(), &f()}) party(*d).WaitTimeForPartyMode = 2;
  }
  platform::Device& m() { return h->master(); }
  platform::Device& f() { return h->friend_device(); }
  platform::Device& dev(int i) { return h->device(i); }
  platform::NetworkService& net(platform::Device& d) { return *d.subsystem<platform::NetworkService>(); }
  testing::TestParty& party(platform::Device& d) { return *d.scene()->find_component<testing::TestParty>(); }
  MatchFlow& flow(platform::Device& d) { return *d.scene()->find_component<MatchFlow>(); }
  testing::FirstFamilyManager* first(platform::Device& d) {
    return d.scene()->find_component<testing::FirstFamilyManager>();
  }
  testing::SecondFamilyManager* second(platform::Device& d) {
    return d.scene()->find_component<testing::SecondFamilyManager>();
  }
  void set_match_seconds(float s) {
    for (auto* d : {&m(), &f()}) {
      // Sets whichever manager the scene has, so callers need not know its family.
      if (auto* g = first(*d)) g->match_seconds = s;
      if (auto* g = second(*d)) g->match_seconds = s;
    }
  }
  MenuController& menu(platform::Device& d) { return *d.instances().get<MenuController>(); }
  // The results screen's replay button of this device, as the game wires it.
  void ask(platform::Device& d) {
    if (auto* g = first(d)) g->Restartgame();
    if (auto* g = second(d)) g->SendReplayRequest();
  }
  bool playing(platform::Device& d) { return flow(d).match_state() == MatchFlow::MatchState::Playing; }
  // Party made, countdown run, both in a match.
  bool match_on() {
    // An empty party code means that no party was made.
    if (testing::make_party(*h).empty()) return false;
    // Waits for a count of exactly 1 on both devices, so it suits a freshly built scene: once a
    // count has passed 1 the wait can only run out.
    return h->run_until([&] { return flow(m()).matches_begun() == 1 && flow(f()).matches_begun() == 1; }, 8);
  }
  // The first match played to its results on both devices.
  bool results_on() {
    if (!match_on()) return false;
    return h->run_until(
        [&] {
          return flow(m()).match_state() == MatchFlow::MatchState::Over &&
                 flow(f()).match_state() == MatchFlow::MatchState::Over;
        },
        25);
  }
  std::string outcome(platform::Device& d) {
    std::string shown;
    for (const char* p : {"YouWinPanel", "YoulosePanel", "DrawPanel"}) {
      if (!testing::active(d, p)) continue;
      // Two panels at once give "several", which matches no panel name, so a test that expects one
      // outcome fails on an overlap too. No panel gives an empty string.
      if (!shown.empty()) return "several";
      shown = p;
    }
    return shown;
  }
  void deliver(platform::Device& d, int sender, const std::string& method, platform::RpcArgs args = {}) {
    // Dispatches straight into the view on this device, so a test can choose the sender and the
    // arguments without the other device sending anything.
    flow(d).game_object().get_component<platform::NetworkView>()->dispatch(sender, method, args);
  }
};

}  // namespace qb::party
