// The network service between two (or three) devices through the in-process relay.
#include "platform/net/NetworkService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/InProcessTransport.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/NetworkView.h"
#include "testing/Harness.h"

namespace qb::testing {
namespace {

using platform::Device;
using platform::NetworkService;
using platform::NetworkView;
using platform::Player;
using platform::RpcTarget;

// Records callbacks and RPCs of one device.
struct Probe : platform::Component, platform::NetworkCallbacks {
  // Callback names in arrival order, with the number that came with them where there is one, such
  // as "entered:2" or "join-failed:" and its code.
  std::vector<std::string> events;
  std::vector<std::string> pings;
  std::vector<std::string> rooms;  // the room as each ping's receiver saw it: sender, master, members
  // The view is used unchecked, so a Probe needs a NetworkView on the same object; setup adds that
  // one first.
  void awake() override {
    game_object().get_component<NetworkView>()->register_rpc("Ping", this, &Probe::Ping);
  }
  // The parameter types are part of the contract: the mismatch test sends arguments that do not
  // fit (int, string) and expects this not to run. A call with 1 and "a" from actor 1 is stored as
  // "1:a:from1".
  void Ping(int n, std::string text) {
    const int sender = game_object().get_component<NetworkView>()->last_sender();
    pings.push_back(std::to_string(n) + ":" + text + ":from" + std::to_string(sender));
    // The room is read inside the handler, because by the time a test looks the sender may have
    // left and the master may have changed. A ping from the master to the other of two members
    // gives "sender-master local-member 2".
    const auto* net = device().subsystem<NetworkService>();
    const Player* from = net->player(sender);
    rooms.push_back(std::string(from ? (from->is_master_client ? "sender-master" : "sender-member") : "sender-gone") +
                    (net->is_master_client() ? " local-master " : " local-member ") +
                    std::to_string(net->room_player_count()));
  }
  void OnConnectedToMaster() override { events.push_back("master"); }
  void OnJoinedRoom() override { events.push_back("joined"); }
  // The code is kept in the text so that a test can tell one kind of refusal from another.
  void OnJoinRoomFailed(int code, const std::string&) override {
    events.push_back("join-failed:" + std::to_string(code));
  }
  void OnPlayerEnteredRoom(const Player& p) override { events.push_back("entered:" + std::to_string(p.actor_number)); }
  void OnPlayerLeftRoom(const Player& p) override { events.push_back("left:" + std::to_string(p.actor_number)); }
  void OnMasterClientSwitched(const Player& p) override { events.push_back("master-is:" + std::to_string(p.actor_number)); }
  void OnDisconnected(const std::string&) override { events.push_back("disconnected"); }
  // Searches the whole history, so an event from an earlier connection still counts. A test that
  // connects again has to clear `events` first, or its waits end at once.
  bool saw(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

// Carries no data; the tests look at the NetworkView beside it.
struct Token : platform::Component {};

// Runs as the harness's setup, so the devices get the same scene and templates. The fixed view id
// 1 gives the probes one shared id, which is how an RPC sent through one device's probe finds its
// counterpart on another.
void setup(Device& d) {
  d.scenes().add(1, "net", [](platform::Scene& s) {
    auto& o = s.create_object("probe");
    o.add_component<NetworkView>().view_id = 1;
    o.add_component<Probe>();
  });
  // No view id is set here: the tests read it from the view once instantiate has returned.
  d.templates().add("Token", [](platform::GameObject& o) {
    o.add_component<NetworkView>();
    o.add_component<Token>();
  });
  // Differs from Token in having its transform synced, which the movement test needs.
  d.templates().add("Mover", [](platform::GameObject& o) { o.add_component<NetworkView>().sync_transform = true; });
}

struct Net : ::testing::Test {
  // The default argument lets gtest construct the fixture without arguments, while ThreeDevices
  // passes its own count. The scene is loaded here, so probe() and view() find their objects from
  // the first line of a test.
  explicit Net(int devices = 2) : h(options(devices)) { h.load_scene(1); }
  // Static, since it is called to initialise `h`, before the fixture is fully constructed.
  static HarnessOptions options(int devices) {
    HarnessOptions o;
    o.devices = devices;
    o.setup = setup;
    return o;
  }
  NetworkService& net(int i) { return *h.device(i).subsystem<NetworkService>(); }
  // Looked up anew on each call instead of being cached, so it follows whatever scene the device
  // has now. It is dereferenced unchecked and so needs the "net" scene loaded.
  Probe& probe(int i) { return *h.device(i).scene()->find_component<Probe>(); }
  NetworkView& view(int i) { return *h.device(i).scene()->find("probe")->get_component<NetworkView>(); }

  // Returns once the probe has heard "master". The ASSERT macros need a function returning void,
  // and a failed one leaves this helper, not the test that called it.
  void connect(int i, const std::string& nick) {
    net(i).nick_name = nick;
    ASSERT_TRUE(net(i).connect_using_settings());
    ASSERT_TRUE(h.run_until([&] { return probe(i).saw("master"); }));
  }
  // The order fixes the numbers other tests rely on: Ann creates the room and is actor 1 and
  // master client, Bob joins as actor 2. With max_members at 2 the room is then full.
  void party(const std::string& code = "ABC123") {
    connect(0, "Ann");
    connect(1, "Bob");
    platform::RoomOptions opts;
    opts.visible = false;
    opts.max_members = 2;
    ASSERT_TRUE(net(0).create_room(code, opts));
    ASSERT_TRUE(h.run_until([&] { return probe(0).saw("joined"); }));
    ASSERT_TRUE(net(1).join_room(code));
    // Waits for both sides. Bob's "joined" alone would not show that Ann's device knows of him
    // yet.
    ASSERT_TRUE(h.run_until([&] { return probe(1).saw("joined") && probe(0).saw("entered:2"); }));
  }
  Harness h;
};

// Checks the list on both devices, since each keeps its own view of the room and the order must
// agree.
TEST_F(Net, PartyByCodeWithMembersInActorOrderAndMasterClient) {
  party();
  for (int i : {0, 1}) {
    const auto list = net(i).player_list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].actor_number, 1);
    EXPECT_EQ(list[0].nick_name, "Ann");
    EXPECT_EQ(list[1].nick_name, "Bob");
    EXPECT_EQ(net(i).room_name(), "ABC123");
  }
  EXPECT_TRUE(net(0).is_master_client());
  EXPECT_FALSE(net(1).is_master_client());
}

TEST_F(Net, PeersSeeNicknamesWithinTheRelaysLimits) {
  // The name is 42 bytes long and has two leading spaces and two control characters, so it breaks
  // each of the limits checked below.
  connect(0, "  Ann\x01\x7f the magnificent, first of her name");
  connect(1, "Bob");
  ASSERT_TRUE(net(0).create_room("NAMES1"));
  ASSERT_TRUE(h.run_until([&] { return probe(0).saw("joined"); }));
  ASSERT_TRUE(net(1).join_room("NAMES1"));
  ASSERT_TRUE(h.run_until([&] { return probe(1).saw("joined"); }));
  // Read on Bob's device, because the limits concern what peers see. Entry 0 is Ann, who created
  // the room.
  const std::string seen = net(1).player_list()[0].nick_name;
  EXPECT_EQ(seen.find('\x01'), std::string::npos);
  EXPECT_EQ(seen.find('\x7f'), std::string::npos);
  EXPECT_LE(seen.size(), 24u);
  EXPECT_EQ(seen.rfind("Ann", 0), 0u) << "the relay trims the spaces around what peers see";
}

TEST_F(Net, RpcsRunOnTheSenderAtOnceAndArriveInOrderStampedWithTheSender) {
  party();
  // No frame is run between this call and the check after it, so the ping can only have been
  // recorded during the call itself.
  view(0).rpc("Ping", RpcTarget::All, 1, "a");
  EXPECT_EQ(probe(0).pings, (std::vector<std::string>{"1:a:from1"})) << "All runs inside the call";
  view(0).rpc("Ping", RpcTarget::Others, 2, "b");
  view(1).rpc("Ping", RpcTarget::Others, 3, "c");
  // Sends 4 to 9, six calls. With 1 and 2 from before, device 1 gets eight, so index 7 holds the
  // 9; number 3 went the other way.
  for (int n = 4; n < 10; ++n) view(0).rpc("Ping", RpcTarget::Others, n, "x");
  h.run_for(0.5);
  ASSERT_EQ(probe(1).pings.size(), 8u);
  EXPECT_EQ(probe(1).pings[0], "1:a:from1");
  EXPECT_EQ(probe(1).pings[1], "2:b:from1");
  EXPECT_EQ(probe(1).pings[7], "9:x:from1");
  EXPECT_EQ(probe(0).pings, (std::vector<std::string>{"1:a:from1", "3:c:from2"}));
}

// The three calls fail in different ways: a name nobody registered, the two arguments swapped, and
// one argument too few.
TEST_F(Net, UnknownOrMismatchedRpcsAreDroppedWithAnError) {
  party();
  view(0).rpc("Nope", RpcTarget::Others);
  view(0).rpc("Ping", RpcTarget::Others, "wrong", 1);
  view(0).rpc("Ping", RpcTarget::Others, 1);
  h.run_for(0.5);
  EXPECT_TRUE(probe(1).pings.empty());
  // Counted in the receiver's log, one error for each dropped call.
  EXPECT_EQ(h.friend_device().log().count("RPC '"), 3);
}

TEST_F(Net, SpawnedObjectsAppearOnBothDevicesAndOnlyTheOwnerDestroysThem) {
  party();
  platform::GameObject* mine = net(1).instantiate("Token", {1, 2, 0}, {1, 0, 0, 0});
  ASSERT_NE(mine, nullptr);
  const int id = mine->get_component<NetworkView>()->view_id;
  // View ids are handed out in blocks by actor, so integer division by the block size gives the
  // spawner's actor number, here 2 for Bob.
  EXPECT_EQ(id / NetworkView::kFirstSpawnedViewId, 2);
  ASSERT_TRUE(h.run_until([&] { return net(0).find_view(id) != nullptr; }));
  platform::GameObject* copy = &net(0).find_view(id)->game_object();
  EXPECT_FALSE(copy->get_component<NetworkView>()->is_mine());
  EXPECT_TRUE(mine->get_component<NetworkView>()->is_mine());
  EXPECT_FLOAT_EQ(copy->transform().position().y, 2.0f);

  net(0).destroy(*copy);  // not the owner: refused
  // Gives a destroy that was wrongly sent time to arrive, so that the check after it means
  // something.
  h.run_for(0.2);
  ASSERT_NE(net(0).find_view(id), nullptr);
  net(1).destroy(*mine);
  EXPECT_TRUE(h.run_until([&] { return net(0).find_view(id) == nullptr; }));
}

// The second argument is the answer for an object that has no view. Running both values shows that
// it changes nothing for `mine` and `copy` and decides the result for `local`.
TEST_F(Net, AnObjectsOwnershipIsAskedOfItsViewAndAnObjectWithoutOneTakesTheGivenAnswer) {
  party();
  platform::GameObject* mine = net(1).instantiate("Token", {0, 0, 0}, {1, 0, 0, 0});
  ASSERT_NE(mine, nullptr);
  const int id = mine->get_component<NetworkView>()->view_id;
  ASSERT_TRUE(h.run_until([&] { return net(0).find_view(id) != nullptr; }));
  const platform::GameObject& copy = net(0).find_view(id)->game_object();
  // Created directly in the scene, not through instantiate, so it has no NetworkView.
  platform::GameObject& local = h.device(0).scene()->create_object("local");
  for (bool without_view : {false, true}) {
    SCOPED_TRACE(without_view);
    EXPECT_TRUE(NetworkView::is_mine(*mine, without_view));
    EXPECT_FALSE(NetworkView::is_mine(copy, without_view));
    EXPECT_TRUE(NetworkView::from_owner(*mine, without_view));  // outside an RPC: its owner calls
    EXPECT_FALSE(NetworkView::from_owner(copy, without_view));
    EXPECT_EQ(NetworkView::is_mine(local, without_view), without_view);
    EXPECT_EQ(NetworkView::from_owner(local, without_view), without_view);
  }
}

// Device::destroy ends an object on one device, while NetworkService::destroy also removes the
// other copies. The relay's object count shows whether it still keeps the spawn.
TEST_F(Net, LocalDestroysLeaveTheOtherCopyAndTheOwnersTellsTheRelayToForget) {
  party();
  platform::GameObject* ball = net(0).instantiate("Token", {0, 0, 0}, {1, 0, 0, 0});
  platform::GameObject* bat = net(1).instantiate("Token", {0, 0, 0}, {1, 0, 0, 0});
  const int ball_id = ball->get_component<NetworkView>()->view_id;
  const int bat_id = bat->get_component<NetworkView>()->view_id;
  ASSERT_TRUE(h.run_until([&] { return net(0).find_view(bat_id) && net(1).find_view(ball_id); }));
  // The ball and the bat, one spawned by each device.
  EXPECT_EQ(h.relay().core().room_object_count("ABC123"), 2u);

  // The friend ends its copy of the master's ball: the relay keeps the ball.
  h.friend_device().destroy(net(1).find_view(ball_id)->game_object());
  h.run_for(0.2);
  EXPECT_EQ(h.relay().core().room_object_count("ABC123"), 2u);
  // The owner ends its own copy: the relay forgets it, the friend's copy of the bat lives on.
  h.friend_device().destroy(*bat);
  h.master().destroy(*ball);
  h.run_for(0.2);
  // Each owner has now ended its own object, so both are forgotten, although Ann's copy of the bat
  // is still there.
  EXPECT_EQ(h.relay().core().room_object_count("ABC123"), 0u);
  EXPECT_NE(net(0).find_view(bat_id), nullptr) << "a local destroy never reaches the other copy";
  EXPECT_EQ(h.master().log().count("destroy"), 0u);
}

// A spawn made inside a scope of its sender (a match) has a copy here only while a scope is open
// here too; outside any scope of its sender it is copied whatever the state here.
TEST_F(Net, ACopyOfASpawnFromASendersScopeIsMadeOnlyWhileAScopeIsOpenHere) {
  party();
  const struct {
    const char* name;
    bool sender_scope;
    bool receiver_scope;
    bool copied;
  } cases[] = {
      {"both in a match", true, true, true},
      {"the receiver's match has ended", true, false, false},
      {"sent outside a match", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both scopes are opened before the spawn, so that the token belongs to the sender's scope and
    // the receiver's state is settled when the spawn arrives. 0 stands for no scope opened.
    const platform::ScopeId sent_in = c.sender_scope ? h.master().open_scope() : 0;
    const platform::ScopeId copied_in = c.receiver_scope ? h.friend_device().open_scope() : 0;
    platform::GameObject* token = net(0).instantiate("Token", {0, 0, 0}, {1, 0, 0, 0});
    ASSERT_NE(token, nullptr);
    NetworkView& mine = *token->get_component<NetworkView>();
    const int id = mine.view_id;
    // Nothing registers "Ping" on a Token. What counts is whether the receiver complains that the
    // view id is unknown, which it must not do even where no copy was made.
    mine.rpc("Ping", RpcTarget::Others, 1, "to the copy");
    h.run_for(0.3);
    EXPECT_EQ(net(1).find_view(id) != nullptr, c.copied);
    EXPECT_EQ(h.friend_device().log().count("no object has view id " + std::to_string(id)), 0u)
        << "what the owner sends to a copy not made is dropped quietly";
    // The receiver's scope is closed first, while the owner's token still lives, so a copy that
    // disappears here went with its own scope and not through a destroy from the owner.
    h.friend_device().close_scope(copied_in);
    if (c.receiver_scope) {
      EXPECT_EQ(net(1).find_view(id), nullptr) << "the copy belonged to the open scope";
    }
    h.master().close_scope(sent_in);
    // A token spawned inside the scope ended with it on the line above. One spawned outside needs
    // its own destroy, so that each case leaves the relay empty for the next.
    if (!c.sender_scope) net(0).destroy(*token);
    h.run_for(0.2);
    EXPECT_EQ(net(1).find_view(id), nullptr);
    EXPECT_EQ(h.relay().core().room_object_count("ABC123"), 0u);
  }
}

// Leftovers from a lost connection keep their view ids, and the new room counts from the start
// again. Lookup, spawning and destroying must then concern the new object alone.
TEST_F(Net, SpawnIdsDoNotCollideWithObjectsLeftFromAnEarlierConnection) {
  party();
  platform::GameObject* old_mine = net(0).instantiate("Token", {0, 0, 0}, {1, 0, 0, 0});
  const int id = old_mine->get_component<NetworkView>()->view_id;
  ASSERT_TRUE(h.run_until([&] { return net(1).find_view(id) != nullptr; }));
  platform::GameObject* old_copy = &net(1).find_view(id)->game_object();
  h.relay().set_peer_timeout(1.0);
  h.relay().stop(false);  // a crash: both devices keep what they had on screen
  ASSERT_TRUE(h.run_until([&] { return probe(0).saw("disconnected") && probe(1).saw("disconnected"); }));
  h.relay().start();
  // Without this, "master" and "joined" from the first connection would satisfy the waits in
  // party() before the second one is made.
  probe(0).events.clear();
  probe(1).events.clear();
  party("NEW456");
  platform::GameObject* fresh = net(0).instantiate("Token", {3, 0, 0}, {1, 0, 0, 0});
  ASSERT_EQ(fresh->get_component<NetworkView>()->view_id, id) << "the new room hands out the same id";
  // `old_mine` still carries the same id, yet the lookup must give the fresh object.
  EXPECT_EQ(net(0).find_view(id), fresh->get_component<NetworkView>());
  // A non-null result is not enough: the lookup may still give the leftover until the new spawn
  // arrives, so the object is compared with `old_copy` as well.
  ASSERT_TRUE(h.run_until([&] { return net(1).find_view(id) && &net(1).find_view(id)->game_object() != old_copy; }));
  EXPECT_FLOAT_EQ(net(1).find_view(id)->transform().position().x, 3.0f);
  EXPECT_FALSE(old_mine->destroyed());
  EXPECT_FALSE(old_copy->destroyed());
  EXPECT_EQ(h.master().log().count("already used"), 0u);
  // Ending the leftovers touches nothing in the new room.
  h.master().destroy(*old_mine);
  h.friend_device().destroy(*old_copy);
  h.run_for(0.2);
  // The one object left is `fresh`; the destroyed leftovers shared its id but did not take it
  // along.
  EXPECT_EQ(h.relay().core().room_object_count("NEW456"), 1u);
  EXPECT_NE(net(1).find_view(id), nullptr);
}

TEST_F(Net, SyncedObjectsFollowTheirOwnerSmoothly) {
  party();
  platform::GameObject* mover = net(0).instantiate("Mover", {0, 0, 0}, {1, 0, 0, 0});
  const int id = mover->get_component<NetworkView>()->view_id;
  ASSERT_TRUE(h.run_until([&] { return net(1).find_view(id) != nullptr; }));
  platform::Transform& copy = net(1).find_view(id)->transform();
  // The owner moves 1 unit a frame; the copy trails by at most a couple of sync intervals.
  std::vector<float> xs;
  // One move and one step per frame, with the copy sampled after each step, so `xs` holds its path
  // frame by frame.
  for (int f = 1; f <= 60; ++f) {
    mover->transform().set_position({static_cast<float>(f), 0, 0});
    h.step();
    xs.push_back(copy.position().x);
  }
  // The owner is at 60 after the loop, so the copy may trail by less than 10 units.
  EXPECT_GT(xs.back(), 50.0f);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]) << "never jumps back";
  float biggest = 0;
  for (size_t i = 1; i < xs.size(); ++i) biggest = std::max(biggest, xs[i] - xs[i - 1]);
  EXPECT_LT(biggest, 3.5f) << "moves between updates instead of jumping three frames at a time";
  // Only the owner's updates move it.
  copy.set_position({-5, 0, 0});
  h.run_for(0.2);
  // The owner has stood at 60 since the loop ended, and still the copy is pulled back from -5.
  EXPECT_NEAR(copy.position().x, 60.0f, 1.0f) << "the next updates bring it back";
}

TEST_F(Net, KilledClientLeavesForTheOtherAndItsObjectsGo) {
  party();
  platform::GameObject* token = net(1).instantiate("Token", {0, 0, 0}, {1, 0, 0, 0});
  const int id = token->get_component<NetworkView>()->view_id;
  ASSERT_TRUE(h.run_until([&] { return net(0).find_view(id) != nullptr; }));
  // Shortened before the connection is cut, so that the lost member is reported within the 5.0 the
  // next wait allows.
  h.relay().set_peer_timeout(1.0);
  h.kill_connection(1);
  EXPECT_TRUE(h.run_until([&] { return probe(0).saw("left:2"); }, 5.0));
  // The departure and the removal of the member's objects are waited for separately, as they need
  // not fall in the same frame.
  EXPECT_TRUE(h.run_until([&] { return net(0).find_view(id) == nullptr; }, 1.0));
  EXPECT_EQ(net(0).room_player_count(), 1);
}

TEST_F(Net, MasterLeavingPassesTheMasterClientOn) {
  party();
  net(0).leave_room(true);
  // Waits until both events have come, in either order. Bob is the sole member left, so the role
  // can only go to actor 2.
  EXPECT_TRUE(h.run_until([&] { return probe(1).saw("master-is:2") && probe(1).saw("left:1"); }));
  EXPECT_TRUE(net(1).is_master_client());
}

TEST_F(Net, WhatTheMasterSentJustBeforeLeavingArrivesWithTheRoomAsItWasWhenSent) {
  party();
  view(0).rpc("Ping", RpcTarget::Others, 1, "start");
  // Called straight after the RPC with no frame between, so the ping and the leave are under way
  // together and their order is put to the test.
  net(0).leave_room(true);
  ASSERT_TRUE(h.run_until([&] { return probe(1).saw("left:1"); }));
  ASSERT_EQ(probe(1).rooms.size(), 1u);
  // The probe noted this while handling the ping: Ann still counted as master and the room still
  // had 2 members. The checks below read the room after the leave, with Bob as master and alone.
  EXPECT_EQ(probe(1).rooms[0], "sender-master local-member 2") << "the leave and the master switch come after";
  EXPECT_TRUE(net(1).is_master_client());
  EXPECT_EQ(net(1).room_player_count(), 1);
}

TEST_F(Net, StoppedRelayDisconnectsEveryone) {
  party();
  // Unlike the tests that pass false to play a crash, no peer timeout is shortened here.
  h.relay().stop(true);
  EXPECT_TRUE(h.run_until([&] { return probe(0).saw("disconnected") && probe(1).saw("disconnected"); }));
  EXPECT_FALSE(net(0).is_connected());
}

TEST_F(Net, OfflineModeIsARoomOfOneWhereThisDeviceIsMaster) {
  net(0).nick_name = "Solo";
  net(0).set_offline_mode(true);
  EXPECT_TRUE(net(0).is_connected_and_ready());
  net(0).create_room("Offlineroom");
  // One step is enough for the callbacks; no relay has to answer, so there is no run_until.
  h.step();
  EXPECT_TRUE(probe(0).saw("master"));
  EXPECT_TRUE(probe(0).saw("joined"));
  EXPECT_EQ(net(0).room_name(), "Offlineroom");
  ASSERT_EQ(net(0).player_list().size(), 1u);
  EXPECT_TRUE(net(0).is_master_client());
  // In a room of one, All means this device alone, so exactly one ping is recorded.
  view(0).rpc("Ping", RpcTarget::All, 5, "solo");
  EXPECT_EQ(probe(0).pings.size(), 1u);
  platform::GameObject* t = net(0).instantiate("Token", {0, 0, 0}, {1, 0, 0, 0});
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->get_component<NetworkView>()->is_mine());
}

// With the configured relay gone, a device with a fallback meets the other on the app's own relay:
// no disconnect is reported, the connection just comes a little later. Without one, it does.
TEST_F(Net, AnUnreachableRelayFallsBackQuietlyWhereAFallbackIsSet) {
  // A local of the test body, so it is destroyed before the fixture and its devices. The last
  // lines of the test must therefore take device 1 off it first.
  platform::InProcessRelay own;
  h.relay().stop(false);
  // The factory captures `own` by reference and builds a new transport on it each time it is
  // called.
  net(0).set_fallback([&] { return std::make_unique<platform::InProcessTransport>(own, &h.clock()); });
  net(1).set_fallback([&] { return std::make_unique<platform::InProcessTransport>(own, &h.clock()); });
  connect(0, "Ann");
  connect(1, "Bob");
  EXPECT_TRUE(net(0).on_fallback());
  EXPECT_FALSE(probe(0).saw("disconnected"));
  ASSERT_TRUE(net(0).create_room("OWN123"));
  ASSERT_TRUE(h.run_until([&] { return probe(0).saw("joined"); }));
  ASSERT_TRUE(net(1).join_room("OWN123"));
  EXPECT_TRUE(h.run_until([&] { return probe(1).saw("joined") && probe(0).saw("entered:2"); }));

  net(0).disconnect();
  net(0).set_fallback({});
  ASSERT_TRUE(h.run_until([&] { return probe(0).saw("disconnected"); }));
  // The "master" and "disconnected" of the first connection would otherwise decide the checks
  // below.
  probe(0).events.clear();
  // Succeeds although the relay is down: the call only begins to connect, and the failure arrives
  // later as a disconnect.
  ASSERT_TRUE(net(0).connect_using_settings());
  EXPECT_FALSE(net(0).on_fallback());
  EXPECT_TRUE(h.run_until([&] { return probe(0).saw("disconnected"); }, 15.0));
  EXPECT_FALSE(probe(0).saw("master"));
  net(1).disconnect();  // its connection goes before the relay it is on
  // Waiting for the transport to be gone, and not just for the disconnect, makes sure that nothing
  // refers to `own` when it goes out of scope.
  ASSERT_TRUE(h.run_until([&] { return !net(1).is_connected() && net(1).transport() == nullptr; }));
}

// gtest constructs fixtures without arguments, so another device count needs a type of its own.
struct ThreeDevices : Net {
  ThreeDevices() : Net(3) {}
};

TEST_F(ThreeDevices, ThirdMemberAndWrongCodeAreRefusedWithoutDisturbingTheParty) {
  party("QWE789");
  connect(2, "Cat");
  net(2).join_room("QWE789");
  // Event 0 is "master" from connecting, so a second event means that the first join was answered.
  // The next wait counts the same way.
  ASSERT_TRUE(h.run_until([&] { return probe(2).events.size() > 1; }));
  net(2).join_room("NOPE00");
  ASSERT_TRUE(h.run_until([&] { return probe(2).events.size() > 2; }));
  ASSERT_EQ(probe(2).events.size(), 3u);
  EXPECT_NE(probe(2).events[1], probe(2).events[2]) << "full and not found have distinct codes";
  EXPECT_EQ(probe(2).events[1].rfind("join-failed:", 0), 0u);
  EXPECT_EQ(net(0).room_player_count(), 2);
  // "entered:2" is still the last thing Ann's device heard, so neither attempt caused a callback
  // there.
  EXPECT_EQ(probe(0).events.back(), "entered:2");
}

}  // namespace
}  // namespace qb::testing
