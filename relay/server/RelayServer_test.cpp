/*
 * Runs a relay on a loopback port against a bare ENet client to check how a lost peer is counted:
 * a goodbye must leave the timed_out statistic at zero, a silent disappearance must raise it to
 * one. Both ends share the test's thread, so packets move only while pump_until runs, which
 * services the server, drains the client and then tests a condition.
 */
#include "relay/server/RelayServer.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "relay/protocol/Codec.h"

namespace qb::relay {
namespace {

// A relay on loopback and one bare ENet client, both serviced from the test's thread.
class RelayServerTest : public ::testing::Test {
 protected:
  RelayServerTest() : server(make_options()) {}
  static RelayServerOptions make_options() {
    RelayServerOptions options;
    options.port = 0;
    // Short enough that a timeout, noticed within about 1.1 s, fits well inside the 3 s that
    // pump_until allows.
    options.peer_timeout_ms = 1000;
    return options;
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    ASSERT_EQ(enet_initialize(), 0);
    client = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ASSERT_NE(client, nullptr);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = server.port();
    peer = enet_host_connect(client, &address, kChannelCount, 0);
    ASSERT_NE(peer, nullptr);
    // Waits for both views of the handshake, since either side can finish first.
    ASSERT_TRUE(pump_until(
        [&] { return server.core().peer_count() == 1 && peer->state == ENET_PEER_STATE_CONNECTED; }));
  }
  void TearDown() override {
    if (client) enet_host_destroy(client);
    enet_deinitialize();
  }
  // Services both ends until `done` or about 3 s; `client_too` false leaves the client unserviced.
  bool pump_until(const std::function<bool()>& done, bool client_too = true) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      server.service(1);
      ENetEvent event;
      while (client_too && enet_host_service(client, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      }
      if (done()) return true;
    }
    return false;
  }

  void send(const ClientMessage& message) {
    const std::vector<std::uint8_t> bytes = encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    // ENet takes ownership of the packet only when the send succeeds; after a failure it is still
    // ours to free.
    if (enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
  }

  RelayServer server;
  ENetHost* client = nullptr;
  ENetPeer* peer = nullptr;
};

TEST_F(RelayServerTest, AGoodbyeIsNotCountedAsATimeout) {
  // Connected for longer than the silence limit, sending all along, then it says goodbye.
  send(Hello{"quillbox", kProtocolVersion, "P"});
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  // The predicate doubles as the sender, one message per 100 ms, and ends at 1200 ms, past the
  // 1000 ms limit.
  pump_until([&] {
    const auto now = std::chrono::steady_clock::now();
    if (now >= next) {
      send(SetNickname{"Still here"});
      next = now + std::chrono::milliseconds(100);
    }
    return now >= start + std::chrono::milliseconds(1200);
  });
  ASSERT_EQ(server.core().peer_count(), 1u);
  // Only queues the request; the pumping below sends it.
  enet_peer_disconnect(peer, 0);
  ASSERT_TRUE(pump_until([&] { return server.core().peer_count() == 0; }));
  EXPECT_EQ(server.core().stats().timed_out, 0u);
}

TEST_F(RelayServerTest, APeerThatVanishesIsCountedAsATimeout) {
  enet_peer_reset(peer);  // gone without a word
  ASSERT_TRUE(pump_until([&] { return server.core().peer_count() == 0; }, false));
  EXPECT_EQ(server.core().stats().timed_out, 1u);
}

}  // namespace
}  // namespace qb::relay
