/*
 * Tests the wire codec from both ends: messages built as structs go through encode and back
 * through the matching decoder, while byte strings packed by hand go straight to
 * decode_client_message. The sample lists feed the round-trip test, and packed with pack_rpc_head
 * builds the inputs that need a precise fault or an unusual encoding. Hand-packed arrays start
 * with the numeric MessageType, so a change to those numbers or to the field order must be
 * mirrored here. The later tests cover what a plain round trip misses: a longer Hello, number
 * conversion, size after forwarding and the type of float arguments.
 */
#include "relay/protocol/Codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <msgpack.hpp>

#include "relay/protocol/Limits.h"

namespace qb::relay {
namespace {

// Holds at least one value for each alternative of ClientMessage; a new message type gets
// round-trip coverage only once it is added here. Rpc appears with and without arguments and
// Transform with and without a scale, because those parts vary from one message to the next.
std::vector<ClientMessage> sample_client_messages() {
  return {
      Hello{"quillbox", kProtocolVersion, "Ann"},
      SetNickname{"Bo"},
      CreateRoom{"AB12CD", true, 2, true, "party"},
      JoinRoom{"AB12CD"},
      LeaveRoom{true},
      Rpc{100001, "Score", RpcTarget::All, {std::int32_t{-7}, 2.5f, std::string("hé")}},
      Rpc{0, "Ping", RpcTarget::Others, {}},
      Spawn{200000, "Ball", {1, 2, 3}, {0, 0.7071f, 0, 0.7071f}},
      Destroy{200000},
      Forget{200003},
      Transform{200000, {1, -2, 3}, {0, 0, 0, 1}, std::nullopt},
      Transform{5, {0, 0, 0}, {0, 0, 1, 0}, Vec3{2, 2, 2}},
  };
}

// Has one value for each alternative of ServerMessage, from LeftRoom, which has no fields, to
// JoinedRoom with its nested member list.
std::vector<ServerMessage> sample_server_messages() {
  return {
      Welcome{"Ann"},
      Refused{Code::WrongProtocolVersion, "update"},
      JoinedRoom{"AB12CD", 2, 1, false, {{1, "Ann"}, {2, "Bo"}}},
      CreateRoomFailed{Code::RoomAlreadyExists, "exists"},
      JoinRoomFailed{Code::RoomFull, "full"},
      MemberEntered{2, "Bo"},
      MemberLeft{1},
      MasterSwitched{2},
      LeftRoom{},
      RpcEvent{1, 100001, "Score", {std::int32_t{3}, std::string("x")}},
      Spawned{2, 200001, "Ball", {1, 2, 3}, {0, 0, 0, 1}},
      Destroyed{200001},
      TransformEvent{200001, {1, 2, 3}, {0, 0, 0, 1}, Vec3{1, 1, 1}},
      Rejected{MessageType::Spawn, Code::ViewIdInUse, "in use"},
      Redirect{"AB12CD", "127.0.0.2", 7001},
  };
}

TEST(Codec, EveryMessageRoundTripsAndEveryTruncationFailsCleanly) {
  for (const ClientMessage& message : sample_client_messages()) {
    const std::vector<std::uint8_t> bytes = encode(message);
    // The limit follows from the message's own channel, so a Transform is measured against the
    // unreliable limit and the others against the reliable one.
    ASSERT_LE(bytes.size(), max_message_bytes(channel_of(message)));
    const auto decoded = decode_client_message(bytes);
    // This has to be an ASSERT: the next check dereferences the optional, which is undefined when
    // decoding failed.
    ASSERT_TRUE(decoded) << "type index " << message.index() << ": " << decode_error_name(decoded.error);
    EXPECT_EQ(*decoded, message);
    // Tries each proper prefix, from zero bytes up to all but the last byte. The array header
    // declares its element count up front, so a shortened message can't pass as a complete one.
    // Only failure is checked, because a zero-byte prefix has a different reason from a partial
    // one.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      EXPECT_FALSE(decode_client_message(std::span(bytes.data(), cut))) << message.index() << " cut " << cut;
    }
    // A relay-to-client decoder never accepts a client message.
    EXPECT_EQ(decode_server_message(bytes).error, DecodeError::UnknownType);
  }
  // Same round trip and truncation for the other direction, without the channel size check.
  for (const ServerMessage& message : sample_server_messages()) {
    const std::vector<std::uint8_t> bytes = encode(message);
    const auto decoded = decode_server_message(bytes);
    ASSERT_TRUE(decoded) << "type index " << message.index() << ": " << decode_error_name(decoded.error);
    EXPECT_EQ(*decoded, message);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      EXPECT_FALSE(decode_server_message(std::span(bytes.data(), cut))) << message.index() << " cut " << cut;
    }
  }
}

TEST(Codec, ChannelsFollowTheMessage) {
  // Default-constructed messages are enough here: the channel depends on which alternative is
  // held, not on its field values.
  EXPECT_EQ(channel_of(ClientMessage{Transform{}}), Channel::Unreliable);
  EXPECT_EQ(channel_of(ClientMessage{Rpc{}}), Channel::Reliable);
  EXPECT_EQ(channel_of(ServerMessage{TransformEvent{}}), Channel::Unreliable);
  EXPECT_EQ(channel_of(ServerMessage{Spawned{}}), Channel::Reliable);
}

// Hand-packed messages a well-behaved peer would never send.
template <class Fill>
std::vector<std::uint8_t> packed(Fill fill) {
  // The sbuffer owns its memory and releases it on return, so the bytes are copied into the result
  // vector. Its data is char, hence the casts to the unsigned bytes the decoders take.
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> p(buffer);
  fill(p);
  return {reinterpret_cast<const std::uint8_t*>(buffer.data()),
          reinterpret_cast<const std::uint8_t*>(buffer.data()) + buffer.size()};
}

using P = msgpack::packer<msgpack::sbuffer>;

// Writes a valid Rpc up to and including the header of its argument array: type 6, view id 100001,
// method "M", target 1 (Others). The caller must then pack exactly args values; with fewer, the
// message is incomplete and fails as Malformed before any argument is looked at.
void pack_rpc_head(P& p, std::uint32_t args) {
  p.pack_array(5);
  p.pack(6);
  p.pack(100001);
  p.pack(std::string("M"));
  p.pack(1);
  p.pack_array(args);
}

TEST(Codec, UntrustedBytesAreRejectedWithAReason) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    DecodeError expected;
  };
  // One byte over the limit, 513 in all. The lambda that packs it captures by reference, which
  // works because packed calls it at once.
  const std::string long_text(kMaxRpcTextArgBytes + 1, 'x');
  // The leading numbers are MessageType values, such as 4 for JoinRoom, 5 for LeaveRoom and 8 for
  // Destroy. Some rows also pin which reason wins: 4097 bytes of 0x90 would fail as trailing data
  // too, yet Oversized is expected. The last two rows declare huge lengths in a few bytes, with no
  // content behind the header.
  const std::vector<Case> cases = {
      {"empty", {}, DecodeError::Empty},
      {"oversized", std::vector<std::uint8_t>(kMaxReliableMessageBytes + 1, 0x90), DecodeError::Oversized},
      {"not an array", packed([](P& p) { p.pack(7); }), DecodeError::Malformed},
      {"empty array", packed([](P& p) { p.pack_array(0); }), DecodeError::Malformed},
      {"type is text", packed([](P& p) { p.pack_array(1); p.pack(std::string("x")); }), DecodeError::Malformed},
      {"unknown type", packed([](P& p) { p.pack_array(1); p.pack(200); }), DecodeError::UnknownType},
      {"trailing bytes",
       [] {
         // Starts from a valid message and appends a msgpack nil. Both parts are well formed on
         // their own, so the only fault is that something follows the first value.
         auto b = encode(ClientMessage{Destroy{200000}});
         b.push_back(0xc0);
         return b;
       }(),
       DecodeError::Malformed},
      {"missing field", packed([](P& p) { p.pack_array(1); p.pack(8); }), DecodeError::BadField},
      {"extra field", packed([](P& p) { p.pack_array(3); p.pack(8); p.pack(200000); p.pack(1); }),
       DecodeError::BadField},
      {"negative view id", packed([](P& p) { p.pack_array(2); p.pack(8); p.pack(-1); }), DecodeError::BadField},
      {"view id past int32", packed([](P& p) { p.pack_array(2); p.pack(8); p.pack(std::uint64_t{1} << 40); }),
       DecodeError::BadField},
      {"bool as int", packed([](P& p) { p.pack_array(2); p.pack(5); p.pack(1); }), DecodeError::BadField},
      {"map field", packed([](P& p) { p.pack_array(2); p.pack(4); p.pack_map(1); p.pack(1); p.pack(2); }),
       DecodeError::Malformed},
      {"binary field", packed([](P& p) { p.pack_array(2); p.pack(4); p.pack_bin(1); p.pack_bin_body("x", 1); }),
       DecodeError::Malformed},
      {"room name too long",
       packed([](P& p) { p.pack_array(2); p.pack(4); p.pack(std::string(kMaxRoomNameBytes + 1, 'A')); }),
       DecodeError::TooLong},
      {"too many args", packed([](P& p) { pack_rpc_head(p, kMaxRpcArgs + 1); for (std::size_t i = 0; i <= kMaxRpcArgs; ++i) p.pack(1); }),
       DecodeError::Malformed},  // past the unpack limit on arrays
      {"text arg too long", packed([&](P& p) { pack_rpc_head(p, 1); p.pack(long_text); }), DecodeError::TooLong},
      {"nil arg", packed([](P& p) { pack_rpc_head(p, 1); p.pack_nil(); }), DecodeError::BadField},
      {"int arg past int32", packed([](P& p) { pack_rpc_head(p, 1); p.pack(std::int64_t{1} << 33); }),
       DecodeError::BadField},
      {"nested arg", packed([](P& p) { pack_rpc_head(p, 1); p.pack_array(1); p.pack(1); }), DecodeError::BadField},
      {"nan arg", packed([](P& p) { pack_rpc_head(p, 1); p.pack(std::numeric_limits<float>::quiet_NaN()); }),
       DecodeError::BadField},
      {"double past float", packed([](P& p) { pack_rpc_head(p, 1); p.pack(1e300); }), DecodeError::BadField},
      {"rpc target 2", packed([](P& p) { p.pack_array(5); p.pack(6); p.pack(0); p.pack(std::string("M")); p.pack(2); p.pack_array(0); }),
       DecodeError::BadField},
      {"empty method", packed([](P& p) { p.pack_array(5); p.pack(6); p.pack(0); p.pack(std::string()); p.pack(0); p.pack_array(0); }),
       DecodeError::BadField},
      {"vector of two",
       packed([](P& p) {
         // The position has two elements where Vec3 needs three; the rotation has its full four.
         p.pack_array(4); p.pack(9); p.pack(200000);
         p.pack_array(2); p.pack(1.0f); p.pack(2.0f);
         p.pack_array(4); p.pack(0.0f); p.pack(0.0f); p.pack(0.0f); p.pack(1.0f);
       }),
       DecodeError::BadField},
      {"infinite position",
       packed([](P& p) {
         // The position has the right three elements, so its shape is fine and the infinite y is
         // what must be caught.
         p.pack_array(4); p.pack(9); p.pack(200000);
         p.pack_array(3); p.pack(1.0f); p.pack(std::numeric_limits<float>::infinity()); p.pack(0.0f);
         p.pack_array(4); p.pack(0.0f); p.pack(0.0f); p.pack(0.0f); p.pack(1.0f);
       }),
       DecodeError::BadField},
      {"deep nesting",
       packed([](P& p) {
         // Eight nested arrays inside the message array make nine levels, past kMaxMessageDepth of
         // 4, hence Malformed. The nested argument above reaches only three levels, so it gets
         // through unpacking and is a BadField instead.
         p.pack_array(2); p.pack(4);
         for (int i = 0; i < 8; ++i) p.pack_array(1);
         p.pack(1);
       }),
       DecodeError::Malformed},
      // Every text field is checked as UTF-8 at the door, whatever message it is in.
      {"method not UTF-8", packed([](P& p) { p.pack_array(5); p.pack(6); p.pack(0); p.pack(std::string("M\xff")); p.pack(0); p.pack_array(0); }),
       DecodeError::BadText},
      {"nickname with a stray continuation", packed([](P& p) { p.pack_array(4); p.pack(1); p.pack(std::string("quillbox")); p.pack(1); p.pack(std::string("A\x80")); }),
       DecodeError::BadText},
      {"room code with a surrogate", packed([](P& p) { p.pack_array(2); p.pack(4); p.pack(std::string("AB\xed\xa0\x80")); }),
       DecodeError::BadText},
      {"template with an overlong form", packed([](P& p) {
         // The bytes C0 AF spell 0x2F in two bytes, although it fits in one. The vectors that
         // follow are complete, so the text is the only fault in the message.
         p.pack_array(5); p.pack(7); p.pack(100001); p.pack(std::string("T\xc0\xaf"));
         p.pack_array(3); p.pack(0.0f); p.pack(0.0f); p.pack(0.0f);
         p.pack_array(4); p.pack(0.0f); p.pack(0.0f); p.pack(0.0f); p.pack(1.0f);
       }),
       DecodeError::BadText},
      {"text arg cut mid-character", packed([](P& p) { pack_rpc_head(p, 1); p.pack(std::string("\xc3")); }), DecodeError::BadText},
      {"lobby past U+10FFFF", packed([](P& p) { p.pack_array(6); p.pack(3); p.pack(std::string("R")); p.pack(false); p.pack(2); p.pack(false); p.pack(std::string("\xf4\x90\x80\x80")); }),
       DecodeError::BadText},
      {"huge declared array", std::vector<std::uint8_t>{0xdd, 0xff, 0xff, 0xff, 0xff}, DecodeError::Malformed},
      {"huge declared string", std::vector<std::uint8_t>{0x92, 0x04, 0xdb, 0x7f, 0xff, 0xff, 0xff}, DecodeError::Malformed},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the label in what
  // tells which row failed.
  for (const Case& c : cases) {
    const auto decoded = decode_client_message(c.bytes);
    EXPECT_FALSE(decoded) << c.what;
    EXPECT_EQ(decoded.error, c.expected) << c.what << ": got " << decode_error_name(decoded.error);
  }
}

TEST(Codec, HelloFromANewerClientStillDecodesSoTheVersionCanBeAnswered) {
  // Five elements instead of the four a Hello has now. For Destroy an extra field is a BadField,
  // but Hello must tolerate it: if decoding failed, the relay would have no version number to
  // answer with WrongProtocolVersion.
  const auto bytes = packed([](P& p) {
    p.pack_array(5);
    p.pack(1);
    p.pack(std::string("quillbox"));
    p.pack(99);
    p.pack(std::string("Ann"));
    p.pack(std::string("future field"));
  });
  const auto decoded = decode_client_message(bytes);
  ASSERT_TRUE(decoded);
  // The decoder hands over 99 unchanged although kProtocolVersion is 1, so comparing versions is
  // left to its caller.
  EXPECT_EQ(std::get<Hello>(*decoded).protocol_version, 99u);
}

TEST(Codec, IntegersDecodeFromAnyWidthAndFloatsFromDoubles) {
  const auto bytes = packed([](P& p) {
    pack_rpc_head(p, 3);
    // The two integers are the exact ends of the int32 range, one negative and one from an
    // unsigned source. Both must be accepted, while the rejection table covers a value beyond the
    // range.
    p.pack(std::int64_t{-2147483648LL});
    p.pack(std::uint64_t{2147483647u});
    p.pack(0.25);  // float64 on the wire
  });
  const auto decoded = decode_client_message(bytes);
  ASSERT_TRUE(decoded) << decode_error_name(decoded.error);
  const auto& args = std::get<Rpc>(*decoded).args;
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(std::get<std::int32_t>(args[0]), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(std::get<std::int32_t>(args[1]), std::numeric_limits<std::int32_t>::max());
  // 0.25 is exact in both float and double, so narrowing loses nothing and plain equality works.
  EXPECT_EQ(std::get<float>(args[2]), 0.25f);
}

TEST(Codec, AnRpcAtTheSizeLimitStillDecodesOnceForwarded) {
  // The view id is 21473 * 100000 = 2147300000, which still fits an int32. Sixteen arguments of
  // 512 bytes make 8192 bytes of text, so the message starts well above the 4096 limit.
  Rpc rpc{kMaxActorNumber * kViewIdsPerActor, std::string(kMaxMethodNameBytes, 'm'), RpcTarget::All, {}};
  for (std::size_t i = 0; i < kMaxRpcArgs; ++i) rpc.args.emplace_back(std::string(kMaxRpcTextArgBytes, 't'));
  // Shortens the last argument a byte at a time, dropping it once empty, until the encoded message
  // just fits. Measuring the real encoding avoids assumptions about header sizes, which change
  // with text length.
  while (encode(ClientMessage{rpc}).size() > kMaxReliableMessageBytes) {
    std::get<std::string>(rpc.args.back()).pop_back();
    if (std::get<std::string>(rpc.args.back()).empty()) rpc.args.pop_back();
  }
  ASSERT_TRUE(decode_client_message(encode(ClientMessage{rpc})));
  // Forwarding adds the sender's actor number and drops the target. In msgpack's shortest form
  // 21473 takes three bytes and the target one, so the message grows by two and may pass 4096. The
  // client-side decoder must therefore use the larger kMaxRelayedMessageBytes.
  const RpcEvent forwarded{kMaxActorNumber, rpc.view_id, rpc.method, rpc.args};
  const auto decoded = decode_server_message(encode(ServerMessage{forwarded}));
  ASSERT_TRUE(decoded) << decode_error_name(decoded.error);
  EXPECT_EQ(std::get<RpcEvent>(*decoded), forwarded);

  // A Transform with its optional scale and a view id of full width. With float32 values, ten
  // floats take 50 bytes, and the id, type and array headers about ten more, well below 128.
  Transform transform{std::numeric_limits<std::int32_t>::max(), {1e30f, 1e30f, 1e30f}, {1, 1, 1, 1}, Vec3{1e30f, 1, 1}};
  EXPECT_LE(encode(ClientMessage{transform}).size(), kMaxUnreliableMessageBytes);
}

TEST(Codec, FloatArgumentsKeepTheirTypeEvenWhenIntegral) {
  // 2.0f and 2 are numerically equal, so only the encoding can tell them apart. If the float went
  // out as an integer, the receiver would get a different RpcArg alternative.
  const auto decoded = decode_client_message(encode(ClientMessage{Rpc{0, "M", RpcTarget::All, {2.0f, std::int32_t{2}}}}));
  ASSERT_TRUE(decoded);
  const auto& args = std::get<Rpc>(*decoded).args;
  EXPECT_TRUE(std::holds_alternative<float>(args[0]));
  EXPECT_TRUE(std::holds_alternative<std::int32_t>(args[1]));
}

}  // namespace
}  // namespace qb::relay
