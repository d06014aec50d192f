/*
 * Drives a RelayCore in memory, with no sockets and no real clock. Client messages are encoded to
 * bytes and passed to on_packet, and what the core sends comes back through an output that decodes
 * it into one inbox per peer. The tests drain those inboxes and compare them with what they
 * expect, so a message left over from setup would make a later check fail. Time moves by the
 * values given to tick, and the core's counters and room queries confirm what the inboxes alone
 * can't show.
 */
#include "relay/core/RelayCore.h"

#include <gtest/gtest.h>

#include <map>

#include "relay/protocol/Codec.h"

namespace qb::relay {
namespace {

// Records what the core sends, decoded, per peer.
class RecordingOutput : public RelayOutput {
 public:
  // The channel is stored beside the message so that a test can check the route as well as the
  // content.
  struct Sent {
    Channel channel;
    ServerMessage message;
  };

  void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
    auto decoded = decode_server_message(bytes);
    // A failed ASSERT returns from send alone. The message is then missing from the inbox, and the
    // test runs on with the failure recorded.
    ASSERT_TRUE(decoded) << "core sent undecodable bytes: " << decode_error_name(decoded.error);
    // Holds for whatever the core sends in these tests: a message has to leave on the channel that
    // belongs to its type.
    EXPECT_EQ(channel, channel_of(*decoded.value));
    inbox[peer].push_back({channel, std::move(*decoded.value)});
  }
  // Keeps one reason per peer, the latest, so the size of the map is the number of distinct peers
  // disconnected.
  void disconnect(PeerId peer, DisconnectReason reason) override { disconnects[peer] = reason; }

  // Reading through operator[] makes an empty inbox for a peer that was sent nothing, so take()
  // works for any id.
  std::map<PeerId, std::vector<Sent>> inbox;
  std::map<PeerId, DisconnectReason> disconnects;
};

class RelayCoreTest : public ::testing::Test {
 protected:
  RelayCoreTest() : core(out) {}

  // Sends on the channel that belongs to the message type. A test that wants the wrong channel, or
  // raw bytes, calls on_packet itself.
  void packet(PeerId peer, const ClientMessage& message) {
    const auto bytes = encode(message);
    core.on_packet(peer, channel_of(message), bytes);
  }

  // A greeted peer with an empty inbox.
  void connect(PeerId peer, std::string nickname = "P", std::string_view address = {}) {
    // An empty address is the default. Tests about limits per address pass one explicitly.
    core.on_peer_connected(peer, address);
    packet(peer, Hello{"quillbox", kProtocolVersion, std::move(nickname)});
    // The answer to the Hello has to be the single message so far, and taking it leaves the inbox
    // empty. As an ASSERT in a helper it ends the helper, not the calling test.
    ASSERT_EQ(take(peer).size(), 1u);
  }

  // Moves the messages out and clears the inbox, so a second call returns just what arrived in
  // between.
  std::vector<ServerMessage> take(PeerId peer) {
    std::vector<ServerMessage> messages;
    for (auto& sent : out.inbox[peer]) messages.push_back(std::move(sent.message));
    out.inbox[peer].clear();
    return messages;
  }

  // Expects exactly one message, of type T. The whole inbox is drained even when the check fails,
  // and a default T is returned then, so the caller's comparisons fail normally instead of
  // std::get throwing.
  template <class T>
  T take_one(PeerId peer) {
    auto messages = take(peer);
    EXPECT_EQ(messages.size(), 1u);
    if (messages.empty() || !std::holds_alternative<T>(messages.front())) {
      // Types are reported by their index in the variant, for the expected and the received
      // message alike.
      ADD_FAILURE() << "expected message type " << ServerMessage(T{}).index()
                    << (messages.empty() ? std::string(", got nothing")
                                         : ", got " + std::to_string(messages.front().index()));
      return T{};
    }
    return std::get<T>(messages.front());
  }

  // The default of two members means that one more join fills the room. Success is a JoinedRoom
  // with created set, the same message type a joiner gets.
  void create(PeerId peer, const std::string& name, int max_members = 2) {
    packet(peer, CreateRoom{name, false, max_members, false, ""});
    const auto joined = take_one<JoinedRoom>(peer);
    ASSERT_TRUE(joined.created);
  }

  // Returns the first message and discards the rest, such as the Spawned messages that follow for
  // retained objects. Tests that examine those send JoinRoom themselves and call take().
  JoinedRoom join(PeerId peer, const std::string& name) {
    packet(peer, JoinRoom{name});
    auto messages = take(peer);
    EXPECT_FALSE(messages.empty());
    if (messages.empty() || !std::holds_alternative<JoinedRoom>(messages.front())) {
      ADD_FAILURE() << "join of '" << name << "' failed";
      return {};
    }
    return std::get<JoinedRoom>(messages.front());
  }

  // A party: 1 created "ROOM01", 2 joined; inboxes empty.
  void party(int max_members = 2) {
    // Peers 1 and 2 enter in this order and so become actors 1 and 2. Many tests rely on peer id
    // and actor number being equal here.
    connect(1, "Ann");
    connect(2, "Bo");
    create(1, "ROOM01", max_members);
    join(2, "ROOM01");
    // Removes the MemberEntered that peer 1 received for peer 2.
    take(1);
  }

  // Must stay declared before core. Members are built in declaration order and core is constructed
  // with this output.
  RecordingOutput out;
  RelayCore core;
};

TEST_F(RelayCoreTest, HandshakeAcceptsOnlyTheRightAppAndVersion) {
  core.on_peer_connected(1);
  // The space in front and the newline at the end are there to be stripped, as the Welcome shows.
  packet(1, Hello{"quillbox", kProtocolVersion, " Ann\n"});
  EXPECT_EQ(take_one<Welcome>(1).nickname, "Ann");

  struct Case {
    ClientMessage first;
    Code code;
  };
  const std::vector<Case> cases = {
      {Hello{"other-game", kProtocolVersion, "X"}, Code::WrongAppId},
      {Hello{"quillbox", kProtocolVersion + 1, "X"}, Code::WrongProtocolVersion},
      {JoinRoom{"ROOM01"}, Code::HelloRequired},
  };
  // Refused peers get ids 10, 11 and 12, clear of peer 1, which stays connected throughout.
  PeerId peer = 10;
  for (const Case& c : cases) {
    core.on_peer_connected(peer);
    packet(peer, c.first);
    // A refused peer is first told why, by code and text, and then disconnected. Without the
    // message the client would just see a closed connection.
    const auto refused = take_one<Refused>(peer);
    EXPECT_EQ(refused.code, c.code);
    EXPECT_FALSE(refused.message.empty());
    EXPECT_EQ(out.disconnects.at(peer), DisconnectReason::Refused);
    packet(peer, Hello{"quillbox", kProtocolVersion, "X"});  // the core has forgotten the peer
    EXPECT_TRUE(take(peer).empty());
    ++peer;
  }
  // Peer 1 is the one left. The valid Hellos sent after the refusals changed neither figure: they
  // were not accepted, and they were not counted as further refusals.
  EXPECT_EQ(core.peer_count(), 1u);
  EXPECT_EQ(core.stats().handshakes_refused, 3u);
}

TEST_F(RelayCoreTest, SilentNewConnectionIsDroppedAfterTheHelloTimeout) {
  core.on_peer_connected(1);
  // The peer connected before the first tick, at core time zero, so these two ticks fall just
  // before and just after its limit.
  core.tick(core.config().hello_timeout - 0.1);
  EXPECT_FALSE(out.disconnects.contains(1));
  core.tick(core.config().hello_timeout + 0.1);
  EXPECT_EQ(out.disconnects.at(1), DisconnectReason::HandshakeTimeout);
}

TEST_F(RelayCoreTest, RoomsAreFoundByExactNameAndFailuresHaveDistinctCodes) {
  connect(1, "Ann");
  connect(2, "Bo");
  connect(3, "Cy");
  // The creator is a member from the start: it gets actor 1, is the master, and is listed in its
  // own JoinedRoom.
  packet(1, CreateRoom{"AB12CD", false, 2, false, "lobby"});
  const auto created = take_one<JoinedRoom>(1);
  EXPECT_EQ(created.room_name, "AB12CD");
  EXPECT_EQ(created.actor, 1);
  EXPECT_EQ(created.master_actor, 1);
  EXPECT_EQ(created.members, (std::vector<Member>{{1, "Ann"}}));

  // The same letters in lower case must miss, since names are compared exactly.
  packet(2, JoinRoom{"ab12cd"});
  const auto not_found = take_one<JoinRoomFailed>(2);
  EXPECT_EQ(not_found.code, Code::RoomNotFound);

  const JoinedRoom joined = join(2, "AB12CD");
  EXPECT_EQ(joined.actor, 2);
  EXPECT_EQ(joined.master_actor, 1);
  // Tells a joiner from a creator, as both receive a JoinedRoom.
  EXPECT_FALSE(joined.created);
  EXPECT_EQ(joined.members, (std::vector<Member>{{1, "Ann"}, {2, "Bo"}}));
  // Members already inside learn of the newcomer by one MemberEntered, while the newcomer gets the
  // full list, itself included.
  EXPECT_EQ(take_one<MemberEntered>(1), (MemberEntered{2, "Bo"}));

  packet(3, JoinRoom{"AB12CD"});
  const auto full = take_one<JoinRoomFailed>(3);
  EXPECT_EQ(full.code, Code::RoomFull);
  // The texts must differ too, so that a player who sees just the message can tell a wrong name
  // from a full room.
  EXPECT_NE(full.message, not_found.message);
  // A refused join is invisible to the members of the room.
  EXPECT_TRUE(take(1).empty());

  struct CreateCase {
    CreateRoom request;
    Code code;
  };
  // Sent by peer 3, which is in no room, so each refusal comes from the request itself: a name in
  // use, an empty name, a control character, and member limits just outside 1 to kMaxRoomMembers.
  const std::vector<CreateCase> creates = {
      {{"AB12CD", false, 2, false, ""}, Code::RoomAlreadyExists},
      {{"", false, 2, false, ""}, Code::RoomNameInvalid},
      {{"A\tB", false, 2, false, ""}, Code::RoomNameInvalid},
      {{"NEW001", false, 0, false, ""}, Code::RoomOptionsInvalid},
      {{"NEW001", false, kMaxRoomMembers + 1, false, ""}, Code::RoomOptionsInvalid},
  };
  for (const CreateCase& c : creates) {
    packet(3, c.request);
    EXPECT_EQ(take_one<CreateRoomFailed>(3).code, c.code) << c.request.name;
  }
  // The name is free and the options are valid, so membership in AB12CD is the sole ground for
  // this refusal.
  packet(2, CreateRoom{"NEW002", false, 2, false, ""});
  EXPECT_EQ(take_one<CreateRoomFailed>(2).code, Code::AlreadyInRoom);
  // This room is also full. Getting AlreadyInRoom rather than RoomFull shows which check comes
  // first.
  packet(2, JoinRoom{"AB12CD"});
  EXPECT_EQ(take_one<JoinRoomFailed>(2).code, Code::AlreadyInRoom);
  // None of the refused creates left a room behind.
  EXPECT_EQ(core.room_count(), 1u);
}

TEST_F(RelayCoreTest, ActorsAreNeverReusedAndTheLowestActiveActorIsMaster) {
  connect(1, "Ann");
  connect(2, "Bo");
  connect(3, "Cy");
  create(1, "ROOM01", 3);
  join(2, "ROOM01");
  join(3, "ROOM01");
  take(1);
  take(2);

  // Actor 1 is the master, so its leaving has to produce both a departure and a new master.
  packet(1, LeaveRoom{false});
  EXPECT_TRUE(std::holds_alternative<LeftRoom>(take(1).at(0)));
  for (const PeerId peer : {2u, 3u}) {
    const auto messages = take(peer);
    ASSERT_EQ(messages.size(), 2u);
    // The departure comes before the switch, so clients have removed the old master when they
    // learn of the new one. Of actors 2 and 3 the lower takes over.
    EXPECT_EQ(std::get<MemberLeft>(messages[0]).actor, 1);
    EXPECT_EQ(std::get<MasterSwitched>(messages[1]).actor, 2);
  }

  // The same peer comes back as actor 4, not 1, because numbers go on counting up while the room
  // lives. Actor 2 stays master, and the list is in actor order.
  const JoinedRoom back = join(1, "ROOM01");
  EXPECT_EQ(back.actor, 4);
  EXPECT_EQ(back.master_actor, 2);
  EXPECT_EQ(back.members, (std::vector<Member>{{2, "Bo"}, {3, "Cy"}, {4, "Ann"}}));

  // A non-master leaving switches nothing.
  take(2);
  packet(3, LeaveRoom{true});
  const auto messages = take(2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(std::get<MemberLeft>(messages[0]).actor, 3);

  // Peer 3 has already left, so these are the last two members. The room ends with the second of
  // them.
  core.on_peer_disconnected(2);
  core.on_peer_disconnected(1);
  EXPECT_FALSE(core.room_exists("ROOM01"));
}

TEST_F(RelayCoreTest, RpcsAreStampedWithTheSenderAndForwardedToOthersInOrder) {
  party(3);
  connect(3, "Cy");
  join(3, "ROOM01");
  take(1);
  take(2);

  // Two RPCs with different targets, view ids and argument types go out back to back, so the
  // checks below cover order and content together.
  packet(2, Rpc{100, "First", RpcTarget::All, {std::int32_t{1}}});
  packet(2, Rpc{0, "Second", RpcTarget::Others, {2.5f, std::string("x")}});
  EXPECT_TRUE(take(2).empty()) << "the sender runs All locally; nothing comes back";
  for (const PeerId peer : {1u, 3u}) {
    const auto messages = take(peer);
    ASSERT_EQ(messages.size(), 2u);
    // The leading 2 is the sender's actor. The Rpc that was sent has no such field, so the core
    // must have filled it in.
    EXPECT_EQ(std::get<RpcEvent>(messages[0]), (RpcEvent{2, 100, "First", {std::int32_t{1}}}));
    EXPECT_EQ(std::get<RpcEvent>(messages[1]), (RpcEvent{2, 0, "Second", {2.5f, std::string("x")}}));
  }

  // Greeted but in no room. The sender is told so with a Rejected instead of the RPC vanishing.
  connect(4);
  packet(4, Rpc{0, "Lonely", RpcTarget::All, {}});
  EXPECT_EQ(take_one<Rejected>(4).code, Code::NotInRoom);
}

TEST_F(RelayCoreTest, SpawnsNeedTheSendersOwnFreeIdRange) {
  party();
  struct Case {
    PeerId sender;
    std::int32_t view_id;
    Code code;
  };
  // Actor N may spawn ids from N * 100000 to N * 100000 + 99999. For actor 1 that is 100000 to
  // 199999, and both ends are tried; 200000 is already actor 2's first id. The order matters,
  // since the fourth case needs the first to have taken 100000.
  const std::vector<Case> cases = {
      {1, 100000, Code::Ok},
      {1, 199999, Code::Ok},
      {2, 200000, Code::Ok},
      {1, 100000, Code::ViewIdInUse},
      {1, 200001, Code::ViewIdOutOfRange},  // actor 2's range
      {1, 99999, Code::ViewIdOutOfRange},   // scene objects are not spawned
      {2, 0, Code::ViewIdOutOfRange},
  };
  for (const Case& c : cases) {
    packet(c.sender, Spawn{c.view_id, "Ball", {1, 2, 3}, {0, 0, 0, 1}});
    const PeerId other = c.sender == 1 ? 2 : 1;
    // An accepted spawn goes to the other member and brings the sender no answer. A refused one is
    // answered to the sender, and the other member hears nothing.
    if (c.code == Code::Ok) {
      EXPECT_TRUE(take(c.sender).empty());
      const auto spawned = take_one<Spawned>(other);
      // The cast works because peer ids and actor numbers coincide after party().
      EXPECT_EQ(spawned.owner_actor, static_cast<std::int32_t>(c.sender));
      EXPECT_EQ(spawned.view_id, c.view_id);
    } else {
      EXPECT_EQ(take_one<Rejected>(c.sender).code, c.code) << c.view_id;
      EXPECT_TRUE(take(other).empty());
    }
  }
  // Three cases are Ok and four are refused, and a refusal stores nothing.
  EXPECT_EQ(core.room_object_count("ROOM01"), 3u);
  EXPECT_EQ(core.stats().spawns_rejected, 4u);
}

TEST_F(RelayCoreTest, OnlyTheOwnerDestroysOrMovesAnObjectAndTheMasterOwnsSceneObjects) {
  party();
  packet(1, Spawn{100000, "Ball", {}, {}});
  take(2);

  // Peer 2 makes three attempts on things it doesn't own. They are dropped and counted, and the
  // object stays in the room.
  packet(2, Destroy{100000});
  core.on_packet(2, Channel::Unreliable, encode(ClientMessage{Transform{100000, {5, 5, 5}, {}, std::nullopt}}));
  packet(2, Transform{7, {1, 1, 1}, {}, std::nullopt});  // scene object, 2 is not master
  EXPECT_TRUE(take(1).empty());
  EXPECT_EQ(core.stats().not_owner, 3u);
  EXPECT_EQ(core.room_object_count("ROOM01"), 1u);

  packet(1, Transform{100000, {5, 5, 5}, {0, 1, 0, 0}, Vec3{2, 2, 2}});
  // Id 7 lies below the actor ranges, so it is a scene object. It was never spawned, yet the
  // master may move it.
  packet(1, Transform{7, {1, 1, 1}, {}, std::nullopt});
  packet(2, Rpc{7, "Touch", RpcTarget::Others, {}});  // RPCs on scene objects come from anyone
  // Read without take() because the channel is needed too. The inbox was emptied before peer 2's
  // three failed attempts, so exactly two entries also show that those brought it no reply.
  ASSERT_EQ(out.inbox[2].size(), 2u);
  EXPECT_EQ(out.inbox[2][0].channel, Channel::Unreliable);
  EXPECT_EQ(std::get<TransformEvent>(out.inbox[2][0].message),
            (TransformEvent{100000, {5, 5, 5}, {0, 1, 0, 0}, Vec3{2, 2, 2}}));
  EXPECT_EQ(std::get<TransformEvent>(out.inbox[2][1].message).view_id, 7);
  EXPECT_EQ(take_one<RpcEvent>(1).method, "Touch");
  take(2);

  packet(1, Destroy{100000});
  EXPECT_EQ(take_one<Destroyed>(2).view_id, 100000);
  packet(1, Destroy{100000});  // already gone: nothing to forward
  EXPECT_TRUE(take(2).empty());
}

TEST_F(RelayCoreTest, ForgetDropsTheOwnersObjectSilentlyAndOnlyFromTheOwner) {
  party(3);
  packet(1, Spawn{100000, "Ball", {}, {}});
  packet(1, Spawn{100001, "Kept", {}, {}});
  take(2);

  // Five attempts, of which the third alone does something. The others must neither change the
  // room nor produce a message.
  packet(2, Forget{100000});  // not the owner
  packet(1, Forget{42});      // scene objects are not retained: nothing to forget
  packet(1, Forget{100000});
  packet(1, Forget{100000});  // already forgotten
  packet(1, Forget{100007});  // never spawned
  EXPECT_TRUE(take(1).empty());
  EXPECT_TRUE(take(2).empty());  // the other copy is left alone
  // Just peer 2's attempt counts as not_owner. Forgetting a scene id, a forgotten id or an unknown
  // id as its rightful owner is no offence.
  EXPECT_EQ(core.stats().not_owner, 1u);
  EXPECT_EQ(core.stats().objects_forgotten, 1u);
  EXPECT_EQ(core.room_object_count("ROOM01"), 1u);

  packet(1, Destroy{100000});  // a destroy of a forgotten object is not forwarded
  EXPECT_TRUE(take(2).empty());
  connect(3, "Cy");
  packet(3, JoinRoom{"ROOM01"});
  // JoinedRoom and then the one retained object. The forgotten Ball is not sent to late joiners.
  const auto messages = take(3);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(std::get<Spawned>(messages[1]).view_id, 100001);

  packet(3, LeaveRoom{});
  take(3);
  // This id would be in range for actor 3, which the peer was until it left, so being outside a
  // room is what decides.
  packet(3, Forget{300000});
  EXPECT_EQ(take_one<Rejected>(3).code, Code::NotInRoom);
}

TEST_F(RelayCoreTest, LateJoinerGetsRetainedObjectsAtTheirLatestPose) {
  party(3);
  packet(1, Spawn{100000, "Ball", {1, 0, 0}, {}});
  packet(2, Spawn{200005, "Bat", {2, 0, 0}, {}});
  packet(1, Spawn{100001, "Gone", {}, {}});
  packet(1, Destroy{100001});
  // Moves the Ball after its spawn, so the retained pose must change from {1, 0, 0} to {9, 9, 9}.
  packet(1, Transform{100000, {9, 9, 9}, {0, 0, 1, 0}, std::nullopt});
  packet(1, Destroy{42});  // scene object destroyed by the master
  connect(3, "Cy");
  packet(3, JoinRoom{"ROOM01"});
  const auto messages = take(3);
  // JoinedRoom comes first, then two live objects, then the destroyed scene object. Object 100001
  // was spawned and destroyed before the join and leaves no trace.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(std::get<JoinedRoom>(messages[0]).actor, 3);
  EXPECT_EQ(std::get<Spawned>(messages[1]), (Spawned{1, 100000, "Ball", {9, 9, 9}, {0, 0, 1, 0}}));
  EXPECT_EQ(std::get<Spawned>(messages[2]), (Spawned{2, 200005, "Bat", {2, 0, 0}, {}}));
  // A scene object was not introduced by a Spawn, so leaving it out would not tell the joiner it
  // is gone. Its destruction has to be replayed.
  EXPECT_EQ(std::get<Destroyed>(messages[3]).view_id, 42);
}

TEST_F(RelayCoreTest, LeavingMemberTakesItsObjectsWithIt) {
  party();
  packet(1, Spawn{100000, "A", {}, {}});
  packet(1, Spawn{100001, "B", {}, {}});
  packet(2, Spawn{200000, "C", {}, {}});
  take(1);
  take(2);
  core.on_peer_disconnected(1, DisconnectReason::TimedOut);
  // The objects go first, then their owner, and then the new master is named. Object 200000
  // belongs to peer 2 and survives.
  const auto messages = take(2);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(std::get<Destroyed>(messages[0]).view_id, 100000);
  EXPECT_EQ(std::get<Destroyed>(messages[1]).view_id, 100001);
  EXPECT_EQ(std::get<MemberLeft>(messages[2]).actor, 1);
  EXPECT_EQ(std::get<MasterSwitched>(messages[3]).actor, 2);
  EXPECT_EQ(core.room_object_count("ROOM01"), 1u);
  EXPECT_EQ(core.room_members("ROOM01"), (std::vector<Member>{{2, "Bo"}}));
}

TEST_F(RelayCoreTest, FailedJoinsLockTheConnectionFirstAndTheAddressOnlyAtAHigherBudget) {
  connect(1, "Ann");
  create(1, "SECRET");
  connect(2, "Eve", "10.0.0.9");
  connect(3, "Neighbour", "10.0.0.9");  // behind the same NAT as the prober
  const int limit = core.config().failed_join_limit;
  // Runs limit + 1 times, as the failure that exceeds the limit still gets its ordinary code and
  // the lock shows from the next attempt. Creating a name that exists counts as well, because that
  // refusal also reveals that the room is there.
  for (int i = 0; i <= limit; ++i) {
    packet(2, i % 2 ? ClientMessage{JoinRoom{"GUESS" + std::to_string(i)}} : ClientMessage{CreateRoom{"SECRET", false, 2, false, ""}});
    const auto messages = take(2);
    ASSERT_EQ(messages.size(), 1u);
    const Code code = i % 2 ? std::get<JoinRoomFailed>(messages[0]).code : std::get<CreateRoomFailed>(messages[0]).code;
    EXPECT_NE(code, Code::TooManyAttempts) << "attempt " << i;
  }
  // The right name is refused too, so a locked peer can't tell whether it guessed correctly.
  packet(2, JoinRoom{"SECRET"});
  EXPECT_EQ(take_one<JoinRoomFailed>(2).code, Code::TooManyAttempts);
  // The prober's neighbour is not locked out with it.
  EXPECT_EQ(join(3, "SECRET").room_name, "SECRET");

  // A prober that reconnects to start afresh spends the address's budget; once it is gone the
  // whole address waits out the lockout, and other addresses are unaffected.
  int spent = limit + 1;
  PeerId next = 10;
  // Each connection fails at most limit times, which keeps it below its own lock while the address
  // total grows. With limits of 3 and 8, say, the first prober has spent 4, the next connection
  // adds 3 and the one after adds 2. That ends at 9 failures, one past the address limit.
  while (spent <= core.config().failed_join_address_limit) {
    connect(next, "Eve", "10.0.0.9");
    for (int i = 0; i < limit && spent <= core.config().failed_join_address_limit; ++i, ++spent) {
      packet(next, JoinRoom{"G" + std::to_string(spent)});
      ASSERT_EQ(take_one<JoinRoomFailed>(next).code, Code::RoomNotFound) << "failure " << spent;
    }
    // Keeps at most three connections open from this address at a time, so the cap on connections
    // stays out of the way.
    core.on_peer_disconnected(next++);
  }
  // This connection has not failed once, so its refusal can come from the address alone.
  connect(next, "Eve", "10.0.0.9");
  packet(next, JoinRoom{"SECRET"});
  EXPECT_EQ(take_one<JoinRoomFailed>(next).code, Code::TooManyAttempts);
  connect(4, "Bo", "10.0.0.10");
  packet(4, JoinRoom{"NOPE"});
  EXPECT_EQ(take_one<JoinRoomFailed>(4).code, Code::RoomNotFound);

  // No tick came earlier, so the failures all happened at time zero and one step past the lockout
  // ends it.
  core.tick(core.config().failed_join_lockout + 0.5);
  // The same connection is served again without reconnecting.
  packet(next, CreateRoom{"FRESH1", false, 2, false, ""});
  EXPECT_EQ(take_one<JoinedRoom>(next).room_name, "FRESH1");
  EXPECT_GE(core.stats().rate_limited, 2u);
}

TEST_F(RelayCoreTest, ConnectionsPerAddressAreCapped) {
  RelayConfig config;
  config.max_peers_per_address = 2;
  // A second core with its own limits, reporting to the fixture's output.
  RelayCore capped(out, config);
  capped.on_peer_connected(1, "10.0.0.1");
  capped.on_peer_connected(2, "10.0.0.1");
  capped.on_peer_connected(3, "10.0.0.1");
  capped.on_peer_connected(4, "10.0.0.2");
  EXPECT_EQ(out.disconnects, (std::map<PeerId, DisconnectReason>{{3, DisconnectReason::AddressLimit}}));
  EXPECT_EQ(capped.stats().address_limited, 1u);
  // A slot freed is a slot for the next connection.
  capped.on_peer_disconnected(1);
  capped.on_peer_connected(5, "10.0.0.1");
  EXPECT_EQ(out.disconnects.size(), 1u);
  // Peers 2, 4 and 5 remain.
  EXPECT_EQ(capped.peer_count(), 3u);
}

TEST_F(RelayCoreTest, ABusyRelayRefusesNewRoomsButServesTheOnesItHas) {
  party();
  connect(3, "C");
  core.set_busy(true);
  packet(3, CreateRoom{"NEW001", false, 2, false, ""});
  const auto failed = take_one<CreateRoomFailed>(3);
  EXPECT_EQ(failed.code, Code::RelayBusy);
  // The text is compared literally, so rewording it in the core breaks this test.
  EXPECT_EQ(failed.message, "relay busy");
  EXPECT_FALSE(core.room_exists("NEW001"));
  packet(1, Rpc{0, "StillServed", RpcTarget::Others, {}});
  EXPECT_EQ(take_one<RpcEvent>(2).method, "StillServed");
  core.set_busy(false);
  // The very name refused a moment ago can be created, so the refusal did not reserve it.
  create(3, "NEW001");
  EXPECT_EQ(core.stats().busy_refusals, 1u);
}

TEST_F(RelayCoreTest, ARoomBudgetRefusesCreatesPastItAndNothingElse) {
  party();
  connect(3, "C");
  connect(4, "D");
  // The party's room and NEW001 use up this budget, which makes NEW002 the first create past it.
  core.set_room_budget(2);
  create(3, "NEW001");
  packet(4, CreateRoom{"NEW002", false, 2, false, ""});
  EXPECT_EQ(take_one<CreateRoomFailed>(4).code, Code::RelayBusy);
  // Joins of the rooms it has and their traffic go on.
  connect(5, "E");
  join(5, "NEW001");
  packet(1, Rpc{0, "StillServed", RpcTarget::Others, {}});
  EXPECT_EQ(take_one<RpcEvent>(2).method, "StillServed");
  // A budget below the rooms held closes nothing; a room that ends makes room for one.
  core.set_room_budget(1);
  EXPECT_EQ(core.room_count(), 2u);
  core.set_room_budget(2);
  // The room ends with its second member, which brings the count to one and leaves space for
  // NEW002 under a budget of two.
  packet(1, LeaveRoom{});
  packet(2, LeaveRoom{});
  create(4, "NEW002");
  EXPECT_EQ(core.stats().busy_refusals, 1u);
}

TEST_F(RelayCoreTest, MembersCountTowardsRoomTrafficOnceSettledInTheirRoom) {
  // Starts the clock away from zero, so the members join at time 10 and settling has to be
  // measured from there.
  core.tick(10.0);
  party();
  connect(3, "Lobby");
  packet(1, Rpc{0, "Early", RpcTarget::Others, {}});
  packet(3, SetNickname{"StillInTheLobby"});
  using Members = RelayCore::Members;
  // Peer 3 is connected but in no room, so it is not a member, and its SetNickname is not room
  // traffic.
  EXPECT_EQ(core.member_count(), 2u);
  EXPECT_EQ(core.member_count(Members::Settled), 0u);
  EXPECT_EQ(core.stats().room_packets, 1u);
  EXPECT_EQ(core.stats().settled_packets, 0u);
  // Exactly one settle time after joining already counts as settled.
  core.tick(10.0 + core.config().settle_seconds);
  packet(2, Rpc{0, "Settled", RpcTarget::Others, {}});
  EXPECT_EQ(core.member_count(Members::Settled), 2u);
  // The early RPC stays in the total alone. The second one was sent by a settled member and raises
  // both counters.
  EXPECT_EQ(core.stats().room_packets, 2u);
  EXPECT_EQ(core.stats().settled_packets, 1u);
  // Sending members are the ones whose traffic sets the expected cost of a room: member 1 last sent
  // a settle time ago, so it counts as a waiting lobby's member, like one that never sent.
  EXPECT_EQ(core.member_count(Members::SettledSending), 1u);
  // Member 2 last sent two settle times ago, so it no longer counts as sending either.
  core.tick(10.0 + 3.0 * core.config().settle_seconds);
  EXPECT_EQ(core.member_count(Members::SettledSending), 0u);
}

TEST_F(RelayCoreTest, ADroppedPeerLeavesItsRoomWithTheReason) {
  party();
  // The peer is taken out of its room at once, without waiting for the host to report the
  // disconnect.
  core.drop_peer(2, DisconnectReason::QueueOverflow);
  EXPECT_EQ(out.disconnects.at(2), DisconnectReason::QueueOverflow);
  EXPECT_EQ(take_one<MemberLeft>(1).actor, 2);
  core.on_peer_disconnected(2);  // the host's later report is ignored
  EXPECT_EQ(core.peer_count(), 1u);
}

TEST_F(RelayCoreTest, SpreadOutFailuresNeverLock) {
  connect(1);
  // Forty failures at intervals of 1.5 seconds, the last at 58.5. Spread out like this they don't
  // add up to a lock.
  for (int i = 0; i < 40; ++i) {
    core.tick(i * 1.5);
    packet(1, JoinRoom{"NOPE"});
    EXPECT_EQ(take_one<JoinRoomFailed>(1).code, Code::RoomNotFound) << i;
  }
}

TEST_F(RelayCoreTest, GarbageIsCountedAndDroppedWhileOthersAreServed) {
  party();
  const std::vector<std::vector<std::uint8_t>> garbage = {
      {0xc1},                                                  // never-used msgpack byte
      {0x91, 0x07},                                            // Spawn with no fields
      std::vector<std::uint8_t>(kMaxReliableMessageBytes + 1, 0x00),
      encode(ServerMessage{Welcome{"x"}}),                     // relay-to-client type
  };
  // All four go out on the reliable channel: bytes that can't be decoded, one byte too many, and a
  // valid message of the wrong direction.
  for (const auto& bytes : garbage) core.on_packet(2, Channel::Reliable, bytes);
  // Right message, wrong channel; and an update too big for the unreliable channel.
  core.on_packet(2, Channel::Reliable, encode(ClientMessage{Transform{200000, {}, {}, std::nullopt}}));
  core.on_packet(2, Channel::Unreliable, std::vector<std::uint8_t>(kMaxUnreliableMessageBytes + 1, 0x90));
  // The four above plus the two single packets. The two that exceed a size limit count as
  // malformed and as oversized.
  EXPECT_EQ(core.stats().malformed, 6u);
  EXPECT_EQ(core.stats().oversized, 2u);
  EXPECT_TRUE(take(1).empty());
  EXPECT_TRUE(take(2).empty());

  packet(2, Rpc{0, "StillHere", RpcTarget::Others, {}});
  EXPECT_EQ(take_one<RpcEvent>(1).method, "StillHere");

  // Keep it up and the peer is cut off; the other member sees it leave.
  for (int i = 0; i < core.config().malformed_limit; ++i) core.on_packet(2, Channel::Reliable, garbage[0]);
  // Six bad packets did not stop its RPC from being served; malformed_limit more must end the
  // connection. Packets left in the loop after that come from a dropped peer and don't add a
  // second disconnect.
  EXPECT_EQ(out.disconnects.at(2), DisconnectReason::Malformed);
  EXPECT_EQ(take_one<MemberLeft>(1).actor, 2);
  EXPECT_EQ(core.stats().disconnected_for_garbage, 1u);
}

TEST_F(RelayCoreTest, NicknamesAreSanitisedAndRenamesApplyToTheNextRoom) {
  // The escape byte goes but the printable rest of the colour code stays. The last two bytes are
  // one control character, U+0085 in UTF-8, so cleaning has to work on characters, not on bytes.
  connect(1, "\x1b[31mAnn\xc2\x85");
  connect(2, std::string(40, 'B'));
  create(1, "ROOM01");
  const JoinedRoom joined = join(2, "ROOM01");
  EXPECT_EQ(joined.members[0].nickname, "[31mAnn");
  EXPECT_EQ(joined.members[1].nickname, std::string(kMaxNicknameChars, 'B'));

  take(1);
  packet(2, SetNickname{"Bob"});
  // A rename inside a room is not announced. Members see the new name when the peer next enters.
  EXPECT_TRUE(take(1).empty());
  packet(2, LeaveRoom{false});
  take(1);
  take(2);
  EXPECT_EQ(join(2, "ROOM01").members[1].nickname, "Bob");
  EXPECT_EQ(take_one<MemberEntered>(1).nickname, "Bob");
}

TEST_F(RelayCoreTest, ShutdownDisconnectsEveryone) {
  party();
  // Has not sent a Hello, and must be disconnected like the others.
  core.on_peer_connected(3);
  core.shutdown();
  EXPECT_EQ(out.disconnects.size(), 3u);
  for (const auto& [peer, reason] : out.disconnects) EXPECT_EQ(reason, DisconnectReason::ServerShutdown);
  EXPECT_EQ(core.room_count(), 0u);
  EXPECT_EQ(core.peer_count(), 0u);
}

}  // namespace
}  // namespace qb::relay
