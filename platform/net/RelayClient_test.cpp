/*
 * Runs several RelayClient instances against one in-process relay, all in one thread and on
 * virtual time, so delays, losses and timeouts of several seconds are tested without waiting. A
 * test issues requests on a client, then advances the shared clock; each step polls the devices in
 * turn and appends what they report to their own event lists. Checks read those lists and the
 * client's state. Requests depend on earlier answers, so a test has to let the handshake finish
 * before it creates or joins a room, and be in the room before it sends traffic.
 */
#include "platform/net/RelayClient.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/net/InProcessRelay.h"
#include "platform/net/InProcessTransport.h"
#include "relay/protocol/Limits.h"

namespace qb::platform {
namespace {

namespace ev = client_event;

// One simulated player: a client, its transport and the events it has reported so far. The client
// keeps a reference to the transport, so transport must stay declared before client: it is then
// built first and destroyed last.
struct Device {
  explicit Device(InProcessRelay& relay) : transport(relay), client(transport) {}

  // Copies out the events of one type in arrival order. It looks at the whole list since the last
  // clear(), so an exact count covers everything the device saw in that span.
  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const ClientEvent& e : events) {
      if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
  }
  template <class T>
  bool saw() const {
    return !all<T>().empty();
  }

  InProcessTransport transport;
  RelayClient client;
  std::vector<ClientEvent> events;
};

class InProcessTest : public ::testing::Test {
 protected:
  Device& add_device() {
    // Held by pointer because tests keep Device references while adding more devices, and because
    // the client refers to the transport inside the same Device, which therefore must not move.
    devices.push_back(std::make_unique<Device>(relay));
    return *devices.back();
  }

  // Polls every device every `step` seconds of virtual time for `seconds`.
  void run(double seconds, double step = 0.01) {
    const double end = now + seconds;
    // Repeated additions of 0.01 do not land exactly on end. The tolerance prevents an extra step
    // when now falls a rounding error short, so run(0.2) makes 20 steps.
    while (now < end - 1e-9) {
      now += step;
      for (auto& d : devices) d->client.poll(now, d->events);
    }
  }

  // Advances all devices, not just d, until d has an event of type T or the time is up. An event
  // already in the list ends the wait at once, so clear the list before waiting for a second event
  // of the same type.
  template <class T>
  bool run_until(Device& d, double timeout) {
    const double end = now + timeout;
    while (!d.saw<T>() && now < end) run(0.01);
    return d.saw<T>();
  }

  // A failed ASSERT here returns from this helper only; the calling test carries on. The device's
  // list must not hold an old ConnectedToMaster, or the wait passes before the new handshake is
  // done.
  void connect(Device& d, const std::string& nickname, std::uint32_t version = relay::kProtocolVersion) {
    ASSERT_TRUE(d.client.connect("127.0.0.1", 7777, "quillbox", version, nickname));
    ASSERT_TRUE(run_until<ev::ConnectedToMaster>(d, 1.0));
  }

  // A creates AB12CD, B joins; events cleared.
  void party(Device& a, Device& b) {
    connect(a, "Ann");
    connect(b, "Bo");
    ASSERT_TRUE(a.client.create_room("AB12CD"));
    ASSERT_TRUE(run_until<ev::JoinedRoom>(a, 1.0));
    ASSERT_TRUE(b.client.join_room("AB12CD"));
    ASSERT_TRUE(run_until<ev::JoinedRoom>(b, 1.0));
    // Gives A time to receive B's MemberEntered, so that it is cleared with the rest and does not
    // turn up in the test's own checks.
    run(0.2);
    a.events.clear();
    b.events.clear();
  }

  // Declared before devices so that it outlives them: their transports are built on a reference to
  // it.
  InProcessRelay relay;
  std::vector<std::unique_ptr<Device>> devices;
  // Virtual seconds shared by all devices. It is only ever advanced, as poll() requires.
  double now = 0.0;
};

TEST_F(InProcessTest, TwoClientsCreateAndJoinAParty) {
  Device& a = add_device();
  Device& b = add_device();
  connect(a, " Ann\n");
  EXPECT_TRUE(a.saw<ev::Connected>());
  // The name was sent as " Ann\n"; the event carries it with the surrounding whitespace removed.
  EXPECT_EQ(a.all<ev::ConnectedToMaster>()[0].nickname, "Ann");
  EXPECT_TRUE(a.client.connected_and_ready());
  EXPECT_FALSE(a.client.in_room());

  // Refused before anything is sent, so the client stays in the lobby state and the next
  // create_room can succeed.
  EXPECT_FALSE(a.client.create_room(std::string(relay::kMaxReliableMessageBytes, 'N'))) << "over the size limit";
  ASSERT_TRUE(a.client.create_room("AB12CD"));
  EXPECT_FALSE(a.client.join_room("OTHER1")) << "one request at a time";
  ASSERT_TRUE(run_until<ev::JoinedRoom>(a, 1.0));
  const auto created = a.all<ev::JoinedRoom>()[0];
  EXPECT_TRUE(created.created);
  EXPECT_EQ(a.client.room_name(), "AB12CD");
  EXPECT_EQ(a.client.local_actor(), 1);
  EXPECT_TRUE(a.client.is_master_client());

  connect(b, "Bo");
  // One character off the real name. After the failure B is back in the lobby state, which is what
  // lets the second join go out.
  ASSERT_TRUE(b.client.join_room("AB12CX"));
  ASSERT_TRUE(run_until<ev::JoinRoomFailed>(b, 1.0));
  EXPECT_EQ(b.all<ev::JoinRoomFailed>()[0].code, relay::Code::RoomNotFound);
  ASSERT_TRUE(b.client.join_room("AB12CD"));
  ASSERT_TRUE(run_until<ev::JoinedRoom>(b, 1.0));
  EXPECT_FALSE(b.all<ev::JoinedRoom>()[0].created);
  EXPECT_EQ(b.client.local_actor(), 2);
  EXPECT_EQ(b.client.master_actor(), 1);
  EXPECT_FALSE(b.client.is_master_client());
  ASSERT_EQ(b.client.members().size(), 2u);
  EXPECT_EQ(b.client.members()[0].nickname, "Ann");
  EXPECT_EQ(b.client.members()[1].nickname, "Bo");

  ASSERT_TRUE(run_until<ev::MemberEntered>(a, 1.0));
  EXPECT_EQ(a.all<ev::MemberEntered>()[0].actor, 2);
  EXPECT_EQ(a.client.members().size(), 2u);

  Device& c = add_device();
  connect(c, "Cy");
  // The room was created with the default max_members of 2, and Ann and Bo fill it.
  ASSERT_TRUE(c.client.join_room("AB12CD"));
  ASSERT_TRUE(run_until<ev::JoinRoomFailed>(c, 1.0));
  EXPECT_EQ(c.all<ev::JoinRoomFailed>()[0].code, relay::Code::RoomFull);
  EXPECT_TRUE(c.client.connected_and_ready()) << "a failed join leaves the client in the lobby";
}

TEST_F(InProcessTest, RpcsFlowBothWaysInOrderAfterTheRoundTripDelay) {
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  const double delay = 0.05;
  // The delay applies to each leg, so a message from client to relay to client takes 0.1 s. The
  // first run stops at 0.08 s, when nothing may have arrived; the second ends at 0.12 s, when
  // everything must have.
  relay.set_delay(delay);
  const double sent_at = now;
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(a.client.send_rpc(0, "FromA", RpcTarget::Others, {std::int32_t{i}, 0.5f, std::string("a")}));
    ASSERT_TRUE(b.client.send_rpc(200000, "FromB", RpcTarget::All, {std::int32_t{i}}));
  }
  run(2 * delay - 0.02);
  EXPECT_TRUE(a.all<ev::Rpc>().empty() && b.all<ev::Rpc>().empty()) << "arrived before client-relay-client";
  run(0.04);
  ASSERT_GE(now - sent_at, 2 * delay);
  const auto at_b = b.all<ev::Rpc>();
  const auto at_a = a.all<ev::Rpc>();
  // B also sent 30 RPCs with target All. Exactly 30 here, all from actor 1, shows that the relay
  // did not echo B's own calls back to it.
  ASSERT_EQ(at_b.size(), 30u);
  ASSERT_EQ(at_a.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(at_b[i].sender_actor, 1);
    EXPECT_EQ(at_b[i].method, "FromA");
    EXPECT_EQ(std::get<std::int32_t>(at_b[i].args[0]), i);
    EXPECT_EQ(std::get<float>(at_b[i].args[1]), 0.5f);
    EXPECT_EQ(at_a[i].sender_actor, 2);
    EXPECT_EQ(at_a[i].view_id, 200000);
    EXPECT_EQ(std::get<std::int32_t>(at_a[i].args[0]), i);
  }
  EXPECT_FALSE(a.client.send_rpc(0, "", RpcTarget::All));
  EXPECT_FALSE(a.client.send_rpc(0, "TooMany", RpcTarget::All, std::vector<RpcArg>(relay::kMaxRpcArgs + 1, 1)));
}

TEST_F(InProcessTest, LossHitsOnlyTheUnreliableChannelAndIsRepeatable) {
  // Builds a fresh relay and clients for each call instead of using the fixture's, so a run
  // depends on nothing but its seed. Returns how many transforms and how many RPCs B received.
  const auto received = [](std::uint64_t seed) {
    InProcessRelayOptions options;
    options.unreliable_loss = 0.3;
    options.seed = seed;
    auto r = std::make_unique<InProcessRelay>(options);
    std::pair<std::size_t, std::size_t> counts;
    InProcessTransport ta(*r), tb(*r);
    RelayClient a(ta), b(tb);
    std::vector<ClientEvent> ea, eb;
    double t = 0;
    const auto step = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        t += 0.01;
        a.poll(t, ea);
        b.poll(t, eb);
      }
    };
    a.connect("h", 1, "quillbox", relay::kProtocolVersion, "A");
    b.connect("h", 1, "quillbox", relay::kProtocolVersion, "B");
    // The results of these calls are not checked, so the pauses matter: create_room and join_room
    // send nothing until the handshake is done, and the spawn needs A in the room.
    step(5);
    a.create_room("ROOM01");
    step(5);
    b.join_room("ROOM01");
    step(5);
    const std::int32_t id = a.allocate_view_id();
    a.spawn(id, "Ball", {}, glm::quat(1, 0, 0, 0));
    for (int i = 0; i < 200; ++i) {
      a.send_transform(id, {static_cast<float>(i), 0, 0}, glm::quat(1, 0, 0, 0));
      a.send_rpc(id, "Tick", RpcTarget::Others, {std::int32_t{i}});
      step(1);
    }
    step(10);
    for (const ClientEvent& e : eb) {
      counts.first += std::holds_alternative<ev::Transform>(e);
      counts.second += std::holds_alternative<ev::Rpc>(e);
    }
    return counts;
  };
  const auto first = received(7);
  EXPECT_EQ(first.second, 200u) << "reliable traffic is never lost";
  // Lost on the way up or the way down: about half of 200 arrive.
  EXPECT_GT(first.first, 60u);
  // With 0.3 loss on each leg, 0.7 * 0.7 = 0.49 get through, about 98 of 200. The standard
  // deviation is about 7, so the bounds sit more than five deviations away on either side.
  EXPECT_LT(first.first, 140u);
  EXPECT_EQ(received(7), first);
  // Two seeds could give equal counts by chance. These two differ, and fixed seeds keep it so;
  // check this again when changing them.
  EXPECT_NE(received(8).first, first.first);
}

TEST_F(InProcessTest, ObjectsSpawnMoveAndDestroyAndReachLateJoiners) {
  relay.set_delay(0.02);
  Device& a = add_device();
  Device& b = add_device();
  connect(a, "Ann");
  // Three seats, so that C can still join after A and B.
  ASSERT_TRUE(a.client.create_room("ROOM01", RoomOptions{false, 3, false, ""}));
  ASSERT_TRUE(run_until<ev::JoinedRoom>(a, 1.0));
  connect(b, "Bo");
  ASSERT_TRUE(b.client.join_room("ROOM01"));
  ASSERT_TRUE(run_until<ev::JoinedRoom>(b, 1.0));

  const std::int32_t ball = a.client.allocate_view_id();
  const std::int32_t bat = a.client.allocate_view_id();
  // A is actor 1, so its range starts at 1 * 100000 and the second id is 100001.
  EXPECT_EQ(ball, relay::kViewIdsPerActor);
  EXPECT_EQ(bat, ball + 1);
  const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
  ASSERT_TRUE(a.client.spawn(ball, "Ball", {1, 2, 3}, turned));
  ASSERT_TRUE(a.client.spawn(bat, "Bat", {0, 0, 0}, glm::quat(1, 0, 0, 0)));
  ASSERT_TRUE(a.client.send_transform(bat, {4, 5, 6}, turned, glm::vec3(2.0f)));
  // True only means the message was sent; the client does not check ownership first.
  ASSERT_TRUE(b.client.send_transform(ball, {9, 9, 9}, turned));  // not the owner: dropped
  ASSERT_TRUE(a.client.destroy(ball));
  run(0.2);
  const auto spawned = b.all<ev::Spawned>();
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0].owner_actor, 1);
  EXPECT_EQ(spawned[0].template_name, "Ball");
  EXPECT_EQ(spawned[0].position, glm::vec3(1, 2, 3));
  // A turn of 1 radian about y gives w = cos(0.5) and y = sin(0.5), with x and z zero, so these
  // two components describe the whole rotation.
  EXPECT_FLOAT_EQ(spawned[0].rotation.w, turned.w);
  EXPECT_FLOAT_EQ(spawned[0].rotation.y, turned.y);
  const auto moved = b.all<ev::Transform>();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].view_id, bat);
  EXPECT_EQ(*moved[0].scale, glm::vec3(2.0f));
  EXPECT_TRUE(a.all<ev::Transform>().empty());
  ASSERT_EQ(b.all<ev::Destroyed>().size(), 1u);
  EXPECT_EQ(b.all<ev::Destroyed>()[0].view_id, ball);

  // The bat still exists, so its id is taken. The call itself succeeds and the refusal comes back
  // later as a Rejected event.
  ASSERT_TRUE(a.client.spawn(bat, "Bat", {}, glm::quat(1, 0, 0, 0)));
  ASSERT_TRUE(run_until<ev::Rejected>(a, 1.0));
  EXPECT_EQ(a.all<ev::Rejected>()[0].code, relay::Code::ViewIdInUse);

  Device& c = add_device();
  connect(c, "Cy");
  ASSERT_TRUE(c.client.join_room("ROOM01"));
  ASSERT_TRUE(run_until<ev::Spawned>(c, 1.0));
  // The destroyed ball is not replayed to C, and JoinedRoom comes before the object, so a caller
  // knows its room before it has to place anything in it.
  ASSERT_EQ(c.events.size(), 4u);  // Connected, ConnectedToMaster, JoinedRoom, Spawned
  EXPECT_TRUE(std::holds_alternative<ev::JoinedRoom>(c.events[2]));
  const auto late = std::get<ev::Spawned>(c.events[3]);
  EXPECT_EQ(late.view_id, bat);
  EXPECT_EQ(late.position, glm::vec3(4, 5, 6)) << "the latest pose, not the spawn pose";
}

TEST_F(InProcessTest, KilledClientIsSeenLeavingAfterThePeerTimeout) {
  relay.set_peer_timeout(2.0);
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  const std::int32_t id = a.client.allocate_view_id();
  a.client.spawn(id, "Ball", {}, glm::quat(1, 0, 0, 0));
  run(0.1);
  a.transport.kill();  // the master dies
  // The relay gets no leave message and has only A's silence to go by. At 1.8 s the 2 s timeout
  // has not passed; the next run takes it to 2.1 s.
  run(1.8);
  EXPECT_FALSE(b.saw<ev::MemberLeft>());
  run(0.3);
  ASSERT_TRUE(b.saw<ev::MemberLeft>());
  EXPECT_EQ(b.all<ev::MemberLeft>()[0].actor, 1);
  ASSERT_TRUE(b.saw<ev::MasterSwitched>());
  EXPECT_TRUE(b.client.is_master_client());
  // The relay removes the objects of a member that is gone, so B is told to destroy A's ball.
  ASSERT_EQ(b.all<ev::Destroyed>().size(), 1u);
  EXPECT_EQ(b.all<ev::Destroyed>()[0].view_id, id);
  EXPECT_EQ(b.client.members().size(), 1u);
}

TEST_F(InProcessTest, LeavingIsImmediateLocallyAndTrafficInFlightIsIgnored) {
  relay.set_delay(0.05);
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  b.client.send_rpc(0, "InFlight", RpcTarget::Others);
  // The RPC reaches the relay at 0.05 s and would reach A at 0.10 s. A leaves at 0.06 s, so it
  // arrives while A still waits for LeftRoom and must not be reported.
  run(0.06);  // at the relay, on its way to A
  ASSERT_TRUE(a.client.leave_room());
  EXPECT_FALSE(a.client.in_room());
  EXPECT_EQ(a.client.allocate_view_id(), 0);
  ASSERT_TRUE(run_until<ev::LeftRoom>(a, 1.0));
  EXPECT_TRUE(a.all<ev::Rpc>().empty());
  EXPECT_TRUE(a.client.connected_and_ready());
  ASSERT_TRUE(run_until<ev::MemberLeft>(b, 1.0));
  ASSERT_TRUE(a.client.join_room("AB12CD"));
  ASSERT_TRUE(run_until<ev::JoinedRoom>(a, 1.0));
  // B kept the room alive, and actor numbers are not reused in it: A was 1, B is 2, so A returns
  // as 3.
  EXPECT_EQ(a.client.local_actor(), 3);
}

TEST_F(InProcessTest, StoppingTheRelayDisconnectsItsClients) {
  relay.set_delay(0.01);
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  relay.stop();
  run(0.05);
  for (Device* d : {&a, &b}) {
    ASSERT_EQ(d->all<ev::Disconnected>().size(), 1u);
    EXPECT_EQ(d->all<ev::Disconnected>()[0].cause, DisconnectCause::ServerShutdown);
    EXPECT_FALSE(d->client.connected());
    EXPECT_FALSE(d->client.in_room());
  }

  // Nobody answers while it is down; after a restart a client connects again.
  a.events.clear();
  // Connecting to a stopped relay still returns true; the failure arrives as an event. The 6 s
  // wait is longer than the default 5 s connect timeout.
  ASSERT_TRUE(a.client.connect("h", 1, "quillbox", relay::kProtocolVersion, "Ann"));
  ASSERT_TRUE(run_until<ev::Disconnected>(a, 6.0));
  EXPECT_EQ(a.all<ev::Disconnected>()[0].cause, DisconnectCause::ConnectFailed);
  relay.start();
  connect(a, "Ann");
}

TEST_F(InProcessTest, ACrashedRelayIsNoticedAfterThePeerTimeout) {
  relay.set_peer_timeout(1.0);
  Device& a = add_device();
  Device& b = add_device();
  party(a, b);
  // Without the shutdown notice the clients must find out from the silence, so the cause is Lost
  // and not ServerShutdown, and it comes between 0.9 s and 1.1 s.
  relay.stop(false);
  run(0.9);
  EXPECT_FALSE(a.saw<ev::Disconnected>());
  run(0.2);
  ASSERT_TRUE(a.saw<ev::Disconnected>());
  EXPECT_EQ(a.all<ev::Disconnected>()[0].cause, DisconnectCause::Lost);
}

TEST_F(InProcessTest, HandshakeFailuresAreReportedWithTheirCause) {
  Device& a = add_device();
  ASSERT_TRUE(a.client.connect("h", 1, "quillbox", relay::kProtocolVersion + 1, "Ann"));
  ASSERT_TRUE(run_until<ev::Disconnected>(a, 1.0));
  const auto refused = a.all<ev::Disconnected>()[0];
  EXPECT_EQ(refused.cause, DisconnectCause::Refused);
  EXPECT_EQ(refused.code, relay::Code::WrongProtocolVersion);
  EXPECT_FALSE(refused.message.empty());
  EXPECT_FALSE(a.saw<ev::ConnectedToMaster>());

  // A relay so slow the handshake cannot finish in time.
  a.events.clear();
  // Hello and answer need 3 s each way, 6 s in all, against the default connect timeout of 5 s.
  // The checks at 4.9 s and 5.1 s enclose that limit.
  relay.set_delay(3.0);
  ASSERT_TRUE(a.client.connect("h", 1, "quillbox", relay::kProtocolVersion, "Ann"));
  run(4.9);
  EXPECT_FALSE(a.saw<ev::Disconnected>());
  run(0.2);
  ASSERT_TRUE(a.saw<ev::Disconnected>());
  EXPECT_EQ(a.all<ev::Disconnected>()[0].cause, DisconnectCause::ConnectTimeout);

  a.events.clear();
  relay.set_delay(0.0);
  connect(a, "Ann");
  a.client.disconnect();
  // The connection counts as closed at once, but the Disconnected event waits for the next poll.
  EXPECT_FALSE(a.client.connected());
  run(0.02);
  ASSERT_EQ(a.all<ev::Disconnected>().size(), 1u);
  EXPECT_EQ(a.all<ev::Disconnected>()[0].cause, DisconnectCause::ClientRequest);
  run(4.0);  // the leave of the timed-out attempt was sent with the 3 s delay
  // Neither the timed-out attempt nor the closed connection may leave a peer behind in the relay.
  EXPECT_EQ(relay.core().peer_count(), 0u);
}

}  // namespace
}  // namespace qb::platform
