// The party manager against the relay's answers and faults: taken codes, typed codes, and a friend
// or relay lost during the party countdown. Played through the test game on several devices.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "party/PartyManager.h"
#include "platform/engine/Device.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkService.h"
#include "platform/ui/InputField.h"
#include "testing/Harness.h"
#include "testing/TestGame.h"
#include "testing/UiDriver.h"

namespace qb::party {
namespace {

using testing::active;
using testing::click;
using testing::text;

testing::HarnessOptions options(int devices) {
  testing::HarnessOptions o;
  o.devices = devices;
  o.setup = [](platform::Device& d) {
    d.scenes().add(0, "hub", [](platform::Scene&) {});
    testing::register_test_game(d.scenes());
  };
  return o;
}

struct PartyNet : ::testing::Test {
  explicit PartyNet(int devices = 2) : h(options(devices)) {
    for (int i = 0; i < h.size(); ++i) h.device(i).settings().set_string("PlayerName", "P" + std::to_string(i));
    h.load_scene(testing::kFirstFamilyScene);
    h.step();
  }
  platform::Device& m() { return h.master(); }
  platform::Device& f() { return h.friend_device(); }
  PartyManager& party(platform::Device& d) { return *d.instances().get<PartyManager>(); }
  testing::FirstFamilyManager& game(platform::Device& d) {
    return *d.scene()->find_component<testing::FirstFamilyManager>();
  }
  void online(platform::Device& d) {
    ASSERT_TRUE(click(d, "OnlineButton"));
    ASSERT_TRUE(h.run_until([&] { return active(d, "MultiplayerManiMenu"); }));
  }
  // Types `code` into the join field as it is (the field would raise it itself) and joins.
  void join(platform::Device& d, const std::string& code) {
    ASSERT_TRUE(click(d, "JoinPartyButton"));
    h.step();
    party(d).JoiPartcCodeField->set_text(code);
    ASSERT_TRUE(click(d, "JoinButton"));
  }
  testing::Harness h;
};

TEST_F(PartyNet, TheNicknamePanelShowsForAnEmptyNicknameOrOneOfAnotherType) {
  struct Case {
    const char* name;
    void (*store)(platform::Settings&);
    bool shown;
  };
  const Case cases[] = {
      {"a nickname", [](platform::Settings& s) { s.set_string("PlayerName", "Ann"); }, false},
      {"an empty one", [](platform::Settings& s) { s.set_string("PlayerName", ""); }, true},
      {"an integer", [](platform::Settings& s) { s.set_int("PlayerName", 3); }, true},
      {"none", [](platform::Settings& s) { s.remove("PlayerName"); }, true},
  };
  for (const Case& c : cases) {
    c.store(m().settings());
    h.load_scene(testing::kFirstFamilyScene);
    h.step();
    EXPECT_EQ(active(m(), "NicknamePanel"), c.shown) << c.name;
  }
}

struct FiveDevices : PartyNet {
  FiveDevices() : PartyNet(5) {}
};

TEST_F(FiveDevices, ATakenCodeIsDrawnAgainAFewTimesThenTheFailedPanelShows) {
  // Every device draws the same codes, so each creator finds the earlier ones taken.
  std::vector<std::string> codes;
  for (int i : {0, 2, 3, 4, 1}) {
    platform::Device& d = h.device(i);
    online(d);
    d.random().seed(7);
    ASSERT_TRUE(click(d, "CreatePartyButton"));
    ASSERT_TRUE(h.run_until([&] { return active(d, "GenerateCodePanel") || active(d, "ConnectionFailedPanel"); }));
    if (active(d, "GenerateCodePanel")) codes.push_back(text(d, "PartyNametext"));
  }
  ASSERT_EQ(codes.size(), 4u) << "four attempts each: the fifth creator finds all its codes taken";
  EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), 4u);
  for (const std::string& code : codes) {
    EXPECT_EQ(code.size(), 6u);
    EXPECT_TRUE(h.relay().core().room_exists(code));
  }
  EXPECT_TRUE(active(f(), "ConnectionFailedPanel"));
  EXPECT_FALSE(active(f(), "GeneratingCodePanel")) << "never stranded on the creating panel";
  EXPECT_FALSE(f().subsystem<platform::NetworkService>()->in_room());
  // The friend can still join one of them.
  ASSERT_TRUE(click(f(), "FailedBackButton"));
  h.step();
  join(f(), codes[0]);
  EXPECT_TRUE(h.run_until([&] { return active(f(), "GenerateCodePanel"); }));
}

TEST_F(PartyNet, TwoCreatorsWithTheSameDrawsBothGetParties) {
  online(m());
  online(f());
  m().random().seed(99);
  f().random().seed(99);
  ASSERT_TRUE(click(m(), "CreatePartyButton"));
  ASSERT_TRUE(click(f(), "CreatePartyButton"));
  ASSERT_TRUE(h.run_until([&] { return active(m(), "GenerateCodePanel") && active(f(), "GenerateCodePanel"); }));
  EXPECT_NE(text(m(), "PartyNametext"), text(f(), "PartyNametext"));
  EXPECT_EQ(h.relay().core().room_count(), 2u);
}

TEST_F(PartyNet, TypedCodesAreRaisedButNeverTrimmedOrCut) {
  online(m());
  online(f());
  ASSERT_TRUE(click(m(), "CreatePartyButton"));
  ASSERT_TRUE(h.run_until([&] { return active(m(), "GenerateCodePanel"); }));
  const std::string code = text(m(), "PartyNametext");
  std::string lower = code;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    std::string typed;
    bool joins;
  };
  // The field holds six characters; whatever it holds goes to the relay as typed, raised to upper case.
  const std::vector<Case> cases = {
      {" " + code, false},          {"  " + code.substr(2), false}, {code.substr(0, 5), false},
      {code.substr(0, 5) + " ", false}, {std::string(), false},       {lower, true},
  };
  for (const Case& c : cases) {
    join(f(), c.typed);
    ASSERT_TRUE(h.run_until([&] { return active(f(), "GenerateCodePanel") || active(f(), "ConnectionFailedPanel"); }))
        << "'" << c.typed << "'";
    EXPECT_EQ(active(f(), "GenerateCodePanel"), c.joins) << "'" << c.typed << "'";
    if (!c.joins) {
      ASSERT_TRUE(click(f(), "FailedBackButton"));
      h.step();
    }
  }
  EXPECT_EQ(f().subsystem<platform::NetworkService>()->room_name(), code);
}

// The countdown on the master against a friend whose process dies: the relay reports the leave one
// second after the friend's last packet.
TEST_F(PartyNet, AFriendKilledDuringTheCountdownStopsItOnceTheRelayReportsTheLeave) {
  struct Case {
    double kill_after;  // seconds after the friend's arrival
    bool starts;
  };
  // Reported at about 6 s: the 7 s step ends the countdown. Reported at about 19.3 s, in the last
  // second: the member check has already passed and the match starts.
  for (const Case c : {Case{5.0, false}, Case{18.3, true}}) {
    h.load_scene(testing::kFirstFamilyScene);
    h.step();
    h.relay().set_peer_timeout(1.0);
    ASSERT_FALSE(testing::make_party(h).empty());
    h.run_for(c.kill_after);
    h.kill_connection(1);
    EXPECT_TRUE(active(m(), "CountDownpanel"));
    ASSERT_TRUE(h.run_until([&] { return m().subsystem<platform::NetworkService>()->room_player_count() == 1; }, 3.0));
    h.run_for(3.0);
    EXPECT_EQ(game(m()).starts, c.starts ? 1 : 0) << "killed after " << c.kill_after << " s";
    if (!c.starts) {
      EXPECT_FALSE(active(m(), "CountDownpanel"));
    }
    // Back to a fresh connection on the friend for the next case.
    h.run_for(10.0);
    f().subsystem<platform::NetworkService>()->disconnect();
    m().subsystem<platform::NetworkService>()->disconnect();
    h.run_for(0.5);
  }
}

struct RelayLost : PartyNet, ::testing::WithParamInterface<bool> {};

TEST_P(RelayLost, DuringTheCountdownBothReloadAndNothingStarts) {
  const bool graceful = GetParam();
  h.relay().set_peer_timeout(2.0);
  ASSERT_FALSE(testing::make_party(h).empty());
  h.run_for(4.0);
  h.relay().stop(graceful);
  h.run_for(4.0);
  for (platform::Device* d : {&m(), &f()}) {
    EXPECT_FALSE(d->subsystem<platform::NetworkService>()->is_connected());
    EXPECT_TRUE(active(*d, "main_menu_screen")) << "the scene reloaded";
    EXPECT_FALSE(active(*d, "CountDownpanel"));
  }
  h.run_for(20.0);
  EXPECT_EQ(game(m()).starts, 0);
  EXPECT_EQ(game(f()).starts, 0);
}

// A relay that stops (and says so) or crashes (and goes silent).
INSTANTIATE_TEST_SUITE_P(StopOrCrash, RelayLost, ::testing::Bool());

}  // namespace
}  // namespace qb::party
