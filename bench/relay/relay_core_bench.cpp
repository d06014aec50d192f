// Cost of the relay's own logic per message, without sockets: what the room rules add to ENet.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "relay/core/RelayCore.h"
#include "relay/protocol/Codec.h"

namespace {

using namespace qb::relay;

// Takes the place of a transport: it adds up the sizes of the messages and drops them, so no
// network cost enters the figures.
class CountingOutput : public RelayOutput {
 public:
  void send(PeerId, Channel, std::span<const std::uint8_t> bytes) override { bytes_ += bytes.size(); }
  void disconnect(PeerId, DisconnectReason) override {}
  std::size_t bytes_ = 0;
};

std::string room_name(int room) {
  std::string name = "R";
  name += std::to_string(room);
  return name;
}

// `rooms` parties of two, every member greeted and in its room.
void fill(RelayCore& core, int rooms) {
  // Packets go in encoded and on the channel that channel_of picks for their type.
  const auto send = [&](PeerId peer, const ClientMessage& m) { core.on_packet(peer, channel_of(m), encode(m)); };
  for (int r = 0; r < rooms; ++r) {
    // Room r gets peers 2r + 1 and 2r + 2, so room 3 has 7 and 8. Ids run from 1 to 2 * rooms
    // without gaps, which BM_RelayRpc relies on.
    const PeerId a = static_cast<PeerId>(2 * r + 1);
    const PeerId b = a + 1;
    for (const PeerId p : {a, b}) {
      core.on_peer_connected(p);
      send(p, Hello{"quillbox", kProtocolVersion, "P"});
    }
    // The room must exist before the second peer can join it by the same name.
    send(a, CreateRoom{room_name(r), false, 2, false, ""});
    send(b, JoinRoom{room_name(r)});
  }
}

void BM_RelayRpc(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  CountingOutput out;
  RelayCore core(out);
  const int rooms = static_cast<int>(state.range(0));
  fill(core, rooms);
  // Encoded once, outside the loop, so the client's encoding is not timed.
  const auto rpc = encode(ClientMessage{Rpc{0, "Score", RpcTarget::Others, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}}}});
  PeerId peer = 1;
  for (auto _ : state) {
    core.on_packet(peer, Channel::Reliable, rpc);
    // Steps through the peers and wraps: with one room 1, 2, 1; with 1000 rooms, 2000 is followed
    // by 1.
    peer = peer % static_cast<PeerId>(2 * rooms) + 1;
  }
  benchmark::DoNotOptimize(out.bytes_);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelayRpc)->Arg(1)->Arg(1000);

void BM_RelayTransform(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  CountingOutput out;
  RelayCore core(out);
  fill(core, 1);
  // The updates below name the object id spawned here, from the same peer, so this has to come
  // first.
  core.on_packet(1, Channel::Reliable, encode(ClientMessage{Spawn{100000, "Ball", {}, {}}}));
  const auto update = encode(ClientMessage{Transform{100000, {1, 2, 3}, {0, 0, 0, 1}, std::nullopt}});
  for (auto _ : state) core.on_packet(1, Channel::Unreliable, update);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RelayTransform);

void BM_DecodeGarbage(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(512);
  // A fixed pattern, wrapped to a byte, gives the decoder the same input on every run: i = 7 gives
  // 270, stored as 14.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  bytes[0] = 0x95;
  for (auto _ : state) benchmark::DoNotOptimize(decode_client_message(bytes));
}
BENCHMARK(BM_DecodeGarbage);

}  // namespace

BENCHMARK_MAIN();
