// Untrusted bytes into the relay: both decoders (with a re-encode round trip) and a RelayCore with a
// live room, fed packets from three peers, some raw and some well-formed messages built from the
// input so that the fuzzer reaches the room rules. Everything the core sends must decode.
#include <fuzzer/FuzzedDataProvider.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "relay/core/RelayCore.h"
#include "relay/protocol/Codec.h"
#include "relay/protocol/Limits.h"
#include "relay/protocol/Text.h"

namespace {

using namespace qb::relay;

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// reports the abort as a crash.
void check(bool condition) {
  if (!condition) std::abort();
}

// Stands in for the network: each message the core sends is decoded on the spot, so a bad one
// aborts inside the call that produced it.
class CheckingOutput : public RelayOutput {
 public:
  void send(PeerId, Channel channel, std::span<const std::uint8_t> bytes) override {
    check(bytes.size() <= kMaxRelayedMessageBytes);
    const auto decoded = decode_server_message(bytes);
    check(decoded.value.has_value());
    // The channel is part of the contract too: a message that decodes but travels on the wrong
    // channel fails here.
    check(channel_of(*decoded.value) == channel);
  }
  void disconnect(PeerId, DisconnectReason) override {}
};

// Every text a decoder lets through is valid UTF-8.
void check_args(const std::vector<RpcArg>& args) {
  for (const RpcArg& arg : args) {
    // Arguments that hold another type give a null pointer here and are skipped.
    if (const auto* text = std::get_if<std::string>(&arg)) check(valid_utf8(*text));
  }
}
void check_texts(const ClientMessage& message) {
  // Message types without a branch pass unchecked, so a new client message that carries text needs
  // a line of its own here. The same goes for the server overload below.
  std::visit(
      [](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, Hello>) check(valid_utf8(m.app_id) && valid_utf8(m.nickname));
        if constexpr (std::is_same_v<T, SetNickname>) check(valid_utf8(m.nickname));
        if constexpr (std::is_same_v<T, CreateRoom>) check(valid_utf8(m.name) && valid_utf8(m.lobby));
        if constexpr (std::is_same_v<T, JoinRoom>) check(valid_utf8(m.name));
        if constexpr (std::is_same_v<T, Rpc>) {
          check(valid_utf8(m.method));
          check_args(m.args);
        }
        if constexpr (std::is_same_v<T, Spawn>) check(valid_utf8(m.template_name));
      },
      message);
}
void check_texts(const ServerMessage& message) {
  std::visit(
      [](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, RpcEvent>) {
          check(valid_utf8(m.method));
          check_args(m.args);
        }
        if constexpr (std::is_same_v<T, JoinedRoom>) {
          check(valid_utf8(m.room_name));
          for (const Member& member : m.members) check(valid_utf8(member.nickname));
        }
        if constexpr (std::is_same_v<T, Spawned>) check(valid_utf8(m.template_name));
        if constexpr (std::is_same_v<T, Welcome> || std::is_same_v<T, MemberEntered>) check(valid_utf8(m.nickname));
      },
      message);
}

template <class Decoded, class Decode>
void round_trip(const Decoded& decoded, Decode decode) {
  // Refusing the bytes is a valid outcome; the checks below apply to accepted input.
  if (!decoded) return;
  check_texts(*decoded.value);
  const std::vector<std::uint8_t> again = encode(*decoded.value);
  const auto redecoded = decode(again);
  check(redecoded.value.has_value());
  // Values are compared, not bytes, so input that encodes the same message in another way still
  // passes.
  check(*redecoded.value == *decoded.value);
}

// Sends a message on the channel that belongs to its type. Wrong channels are exercised by the raw
// packets in the main loop.
void send(RelayCore& core, PeerId peer, const ClientMessage& message) {
  const auto bytes = encode(message);
  core.on_packet(peer, channel_of(message), bytes);
}

Vec3 vec3(FuzzedDataProvider& in) {
  // A braced list is evaluated left to right, so x, y and z take their bytes in a fixed order and
  // a saved input replays identically. The values are finite.
  return {in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>(), in.ConsumeFloatingPoint<float>()};
}

// A well-formed message with fields from the input: view ids near the actor ranges, short names.
ClientMessage structured(FuzzedDataProvider& in) {
  const auto view_id = [&] {
    const std::int32_t actor = in.ConsumeIntegralInRange<std::int32_t>(0, 4);
    // Actor 2 with offset 3 gives 2 * kViewIdsPerActor + 3. Small ranges make it likely that two
    // messages name the same view.
    return actor * kViewIdsPerActor + in.ConsumeIntegralInRange<std::int32_t>(0, 3);
  };
  // Up to 40 arbitrary bytes: the text may be empty or invalid UTF-8, even though the message
  // around it is well formed.
  const auto text = [&] { return in.ConsumeRandomLengthString(40); };
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    // Half of the time the app id is the one the peers in the setup use, since random text would
    // hardly ever match it.
    case 0: return Hello{in.ConsumeBool() ? "quillbox" : text(), in.ConsumeIntegralInRange<std::uint32_t>(0, 2), text()};
    case 1: return SetNickname{text()};
    case 2: return CreateRoom{in.ConsumeBool() ? "R" : text(), in.ConsumeBool(), in.ConsumeIntegralInRange<std::int32_t>(-1, 17), in.ConsumeBool(), text()};
    // "R" is the name of the room made in the setup, so joins often hit a room that exists.
    case 3: return JoinRoom{in.ConsumeBool() ? "R" : text()};
    case 4: return LeaveRoom{in.ConsumeBool()};
    case 5: {
      Rpc rpc{view_id(), in.ConsumeBool() ? "M" : text(), in.ConsumeBool() ? RpcTarget::All : RpcTarget::Others, {}};
      // Random text can come out empty; this case keeps to calls that name a method.
      if (rpc.method.empty()) rpc.method = "M";
      const int args = in.ConsumeIntegralInRange<int>(0, 4);
      for (int i = 0; i < args; ++i) rpc.args.emplace_back(in.ConsumeIntegral<std::int32_t>());
      return rpc;
    }
    case 6: return Spawn{view_id(), "T", vec3(in), {0, 0, 0, 1}};
    case 7: return Destroy{view_id()};
    case 8: return Forget{view_id()};
    default: return Transform{view_id(), vec3(in), {0, 0, 0, 1}, std::nullopt};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A static initialiser runs once per process, while this function is called again for each
  // input.
  static const bool quiet = [] {
    spdlog::set_level(spdlog::level::off);
    return true;
  }();
  (void)quiet;

  const std::span<const std::uint8_t> whole(data, size);
  // The whole input goes through both decoders first; the same bytes then drive the core below.
  round_trip(decode_client_message(whole), decode_client_message);
  round_trip(decode_server_message(whole), decode_server_message);

  CheckingOutput output;
  // A new core for each input keeps runs independent, so a crash can be reproduced from its input
  // alone. `output` is declared first and therefore outlives it.
  RelayCore core(output);
  for (PeerId peer = 1; peer <= 3; ++peer) {
    core.on_peer_connected(peer, peer == 3 ? "10.0.0.3" : "");
    send(core, peer, Hello{"quillbox", kProtocolVersion, "P"});
  }
  // Peer 1 creates the room and peer 2 joins it; peer 3 has said hello but stays outside, so the
  // loop starts with members and an outsider.
  send(core, 1, CreateRoom{"R", false, 3, false, ""});
  send(core, 2, JoinRoom{"R"});

  FuzzedDataProvider in(data, size);
  double now = 0.0;
  PeerId next_peer = 4;
  while (in.remaining_bytes() > 0) {
    // `next_peer` only grows, so the range also covers peers that have already disconnected, and
    // packets or a second disconnect can arrive for them.
    const PeerId peer = in.ConsumeIntegralInRange<PeerId>(1, next_peer - 1);
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
      case 0:
        // The draw is in thousandths: 1500 moves the clock by 1.5, and one step is at most 40.
        // Time never runs backwards.
        now += in.ConsumeIntegralInRange<int>(0, 40000) / 1000.0;
        core.tick(now);
        break;
      case 1:
        core.on_peer_disconnected(peer);
        break;
      case 2:
        // New peers send no hello here; one follows only if the input produces it, so packets
        // before the greeting are covered.
        core.on_peer_connected(next_peer++, in.ConsumeBool() ? "10.0.0.3" : "");
        break;
      case 3:
      case 4:
      case 5:
        send(core, peer, structured(in));
        break;
      default: {
        // Values 6 to 9 land here: raw bytes on either channel, whatever channel their content
        // would belong to.
        const Channel channel = in.ConsumeBool() ? Channel::Reliable : Channel::Unreliable;
        // ConsumeBytes returns fewer bytes than asked when the input runs out, so the packet may
        // be shorter than the drawn size.
        const std::vector<std::uint8_t> packet = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 300));
        core.on_packet(peer, channel, packet);
        break;
      }
    }
  }
  // Whatever the core sends while shutting down passes through CheckingOutput as well.
  core.shutdown();
  return 0;
}
