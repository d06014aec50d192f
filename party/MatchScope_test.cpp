// What a match leaves behind when it ends: the routines, delayed calls and tweens other actors
// started during it, and the objects made during it (local and networked), in each way a match
// ends; and what must outlive it (the HUD and its tweens).
#include <string>

#include "party/FlowScene_test.h"
#include "platform/tween/Tweens.h"

namespace qb::party {
namespace {

using testing::active;
using testing::click;

// An actor of the scene, made before any match, that sets things going when told.
struct Spinner : platform::Component {
  platform::Routine spin() {
    for (;;) co_await platform::next_frame();
  }
};

constexpr const char* kNetPiece = "NetPiece";

enum class Ending {
  Replay,           // results, a replay request accepted: the new start ends the old match
  LeaveRoom,        // the master leaves the room through the menu
  StayerWins,       // second family: the friend leaves, the master stays and wins
  ResultsStopPlay,  // `results_end_match`: the announced result, or the one the game shows
  ResultsGoOn,      // second family without it: the match's things live on past the result
};

struct Case {
  const char* name;
  SceneSpec spec;
  Ending ending;
};

SceneSpec second_ending_at_results() {
  SceneSpec s = second_spec();
  s.flow.results_end_match = true;
  return s;
}
SceneSpec first_ending_at_results() {
  SceneSpec s = first_spec();
  s.flow.results_end_match = true;
  return s;
}

const Case kCases[] = {
    {"Replay", first_spec(), Ending::Replay},
    {"ReplaySecond", second_spec(), Ending::Replay},
    {"LeaveRoom", own_spec(), Ending::LeaveRoom},
    {"StayerWins", second_spec(), Ending::StayerWins},
    {"ResultsStopPlay", second_ending_at_results(), Ending::ResultsStopPlay},
    {"ResultsStopPlayFirst", first_ending_at_results(), Ending::ResultsStopPlay},
    {"ResultsGoOn", second_spec(), Ending::ResultsGoOn},
};

struct MatchScope : FlowScene, ::testing::TestWithParam<Case> {
  void SetUp() override {
    build(GetParam().spec);
    set_match_seconds(2.0f);
    for (auto* d : {&m(), &f()}) {
      d->templates().add(kNetPiece,
                         [](platform::GameObject& o) { o.add_component<platform::NetworkView>(); });
      d->scene()->create_object("Actor").add_component<Spinner>();
    }
  }
  Spinner& actor(platform::Device& d) { return *d.scene()->find_component<Spinner>(); }
  platform::Tweens& tweens(platform::Device& d) { return *d.subsystem<platform::Tweens>(); }
  platform::GameObject& hud(platform::Device& d) { return *d.scene()->find("Player_1_TimeText"); }
  int pieces(platform::Device& d) {
    int n = 0;
    for (auto* v : d.scene()->find_components<platform::NetworkView>(true))
      n += v->game_object().name() == kNetPiece;
    return n;
  }
  bool over(platform::Device& d) { return flow(d).match_state() == MatchFlow::MatchState::Over; }
  size_t relay_objects() { return h->relay().core().room_object_count(net(m()).room_name()); }

  // During the match each device sets an actor's routine, delayed call and tween going, makes a
  // local object and spawns a networked one.
  void set_things_going() {
    for (auto* d : {&m(), &f()}) {
      Spinner& a = actor(*d);
      a.start_routine("spin", a.spin());
      a.invoke("later", 60.0f, [] {});
      tweens(*d).move(a.game_object(), {50.0f, 0.0f, 0.0f}, 60.0f);
      d->scene()->create_object("Spark");
      ASSERT_NE(net(*d).instantiate(kNetPiece, {}, {1, 0, 0, 0}), nullptr);
    }
    h->run_for(0.3);
    for (auto* d : {&m(), &f()}) ASSERT_EQ(pieces(*d), 2) << d->name();
    ASSERT_EQ(relay_objects(), 2u);
  }
  bool gone(platform::Device& d) {
    Spinner& a = actor(d);
    return !a.is_routine_running("spin") && !a.is_invoking("later") &&
           !tweens(d).is_tweening(a.game_object()) && d.scene()->find("Spark") == nullptr && pieces(d) == 0;
  }
};

TEST_P(MatchScope, WhatTheMatchSetGoingEndsWithItAndTheHudStays) {
  const Ending ending = GetParam().ending;
  ASSERT_TRUE(match_on());
  set_things_going();
  for (auto* d : {&m(), &f()}) tweens(*d).scale(hud(*d), {1.2f, 1.2f, 1.0f}, 60.0f);

  std::vector<platform::Device*> ended = {&m(), &f()};
  switch (ending) {
    case Ending::Replay:
      ASSERT_TRUE(h->run_until([&] { return over(m()) && over(f()); }, 10));
      ask(f());
      ASSERT_TRUE(h->run_until([&] { return active(m(), "ReplayRequestRecieved"); }, 2));
      ASSERT_TRUE(click(m(), "AcceptButton"));
      ASSERT_TRUE(
          h->run_until([&] { return flow(m()).matches_begun() == 2 && flow(f()).matches_begun() == 2; }, 2));
      h->run_for(0.2);  // the friend's forget on its way to the relay
      break;
    case Ending::LeaveRoom:
      ended = {&m()};
      net(m()).leave_room(true);
      h->run_for(0.3);
      break;
    case Ending::StayerWins:
      ended = {&m()};
      net(f()).leave_room(true);
      ASSERT_TRUE(h->run_until([&] { return active(m(), "YouWinPanel"); }, 5));
      break;
    case Ending::ResultsStopPlay:
    case Ending::ResultsGoOn:
      ASSERT_TRUE(h->run_until([&] { return over(m()) && over(f()); }, 10));
      h->run_for(0.3);
      break;
  }

  for (platform::Device* d : ended) {
    SCOPED_TRACE(d->name());
    if (ending == Ending::ResultsGoOn) {
      EXPECT_TRUE(actor(*d).is_routine_running("spin"));
      EXPECT_EQ(pieces(*d), 2);
    } else {
      EXPECT_TRUE(gone(*d));
    }
    EXPECT_TRUE(active(*d, "Player_1_TimeText")) << "the HUD outlives the match";
    EXPECT_TRUE(tweens(*d).is_tweening(hud(*d))) << "and so do its tweens";
  }
  if (ending == Ending::Replay || ending == Ending::ResultsStopPlay) {
    EXPECT_EQ(relay_objects(), 0u) << "each owner's local destroy told the relay to forget";
  }
  if (ending == Ending::Replay) {
    // The new match has a scope of its own: what it sets going is gathered again.
    set_things_going();
    EXPECT_TRUE(playing(m()) && playing(f()));
  }
}

// Alone: the Play button's second match ends the first one the same way.
TEST(MatchScopeAlone, ASinglePlayerRestartEndsWhatTheFirstMatchSetGoing) {
  FlowScene s;
  s.build(first_spec());
  platform::Device& d = s.m();
  d.scene()->create_object("Actor").add_component<Spinner>();
  Spinner& actor = *d.scene()->find_component<Spinner>();
  ASSERT_TRUE(click(d, "PlayButton"));
  s.h->step();
  ASSERT_EQ(s.flow(d).matches_begun(), 1);
  actor.start_routine("spin", actor.spin());
  d.subsystem<platform::Tweens>()->move(actor.game_object(), {50.0f, 0.0f, 0.0f}, 60.0f);
  d.scene()->create_object("Spark");
  s.h->run_for(0.5);
  s.first(d)->StartGame();  // what the results' replay button does alone
  EXPECT_EQ(s.flow(d).matches_begun(), 2);
  EXPECT_FALSE(actor.is_routine_running("spin"));
  EXPECT_FALSE(d.subsystem<platform::Tweens>()->is_tweening(actor.game_object()));
  EXPECT_EQ(d.scene()->find("Spark"), nullptr);
  EXPECT_TRUE(s.flow(d).match_state() == MatchFlow::MatchState::Playing);
}

// The friend spawns a piece while its match is still on, and the announcement that ended the match
// on the master is on its way to it: the piece reaches the master after the master's match ended.
// The master makes no copy of it (nothing would ever end that copy), and the friend's own goes with
// the friend's match. What the friend spawns after its match, outside any, is still copied.
TEST(MatchScopeLate, ASpawnOfTheMatchArrivingAfterItEndedIsNotLeftBehind) {
  FlowScene s;
  SceneSpec spec = second_spec();
  spec.flow.results_end_match = true;
  s.build(spec, true, 0.1);
  s.set_match_seconds(2.0f);
  for (auto* d : {&s.m(), &s.f()}) {
    d->templates().add(kNetPiece, [](platform::GameObject& o) { o.add_component<platform::NetworkView>(); });
  }
  const auto pieces = [](platform::Device& d) {
    int n = 0;
    for (auto* v : d.scene()->find_components<platform::NetworkView>(true))
      n += v->game_object().name() == kNetPiece;
    return n;
  };
  const auto over = [&](platform::Device& d) {
    return s.flow(d).match_state() == MatchFlow::MatchState::Over;
  };
  ASSERT_TRUE(s.match_on());
  ASSERT_TRUE(s.h->run_until([&] { return over(s.m()); }, 10));
  ASSERT_TRUE(s.playing(s.f())) << "the announcement is still on its way to the friend";
  ASSERT_NE(s.net(s.f()).instantiate(kNetPiece, {}, {1, 0, 0, 0}), nullptr);
  ASSERT_TRUE(s.h->run_until([&] { return over(s.f()); }, 2));
  s.h->run_for(0.5);
  EXPECT_EQ(pieces(s.m()), 0) << "no copy left on the master";
  EXPECT_EQ(pieces(s.f()), 0);
  const std::string room = s.net(s.m()).room_name();
  EXPECT_EQ(s.h->relay().core().room_object_count(room), 0u);

  ASSERT_NE(s.net(s.f()).instantiate(kNetPiece, {}, {1, 0, 0, 0}), nullptr);
  s.h->run_for(0.5);
  EXPECT_EQ(pieces(s.m()), 1) << "a spawn from outside any match is copied as before";
}

INSTANTIATE_TEST_SUITE_P(Endings, MatchScope, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qb::party
