// quillbox-echo: a plain ENet forwarder with no room logic, the baseline for quillbox-loadgen.
// A client's first packet is a 4-byte pair key; the two clients with the same key are paired and
// each gets a 1-byte packet. From then on every packet goes to the other client of the pair, on the
// same channel, unchanged.
#include <CLI/CLI.hpp>
#include <enet/enet.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

// Set by the signal handler and polled by the main loop, which leaves the cleanup to normal code:
// a handler may do little more than write such a flag.
volatile std::sig_atomic_t g_stop_requested = 0;
extern "C" void request_stop(int) { g_stop_requested = 1; }

// State of one connection, from its connect event to its disconnect. A null partner on a keyed
// client means that it still waits for the second one or that its partner has left.
struct Pairing {
  ENetPeer* partner = nullptr;
  bool keyed = false;
  std::uint32_t key = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string bind = "127.0.0.1";
  std::uint16_t port = 7778;
  std::size_t max_peers = 4000;
  CLI::App app{"quillbox-echo: forwards each packet to the other client of its pair"};
  app.add_option("--port", port, "UDP port; 0 picks a free one")->capture_default_str();
  app.add_option("--bind", bind, "IPv4 address to listen on")->capture_default_str();
  app.add_option("--max-peers", max_peers, "simultaneous connections")->check(CLI::Range(1, 4095))->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  struct sigaction action {};
  action.sa_handler = request_stop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  if (enet_initialize() != 0) return 1;
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, bind.c_str()) != 0) {
    std::fprintf(stderr, "bad bind address %s\n", bind.c_str());
    return 1;
  }
  address.port = port;
  // Two channels, with no bandwidth limit in either direction.
  ENetHost* host = enet_host_create(&address, max_peers, 2, 0, 0);
  if (!host) {
    std::fprintf(stderr, "cannot listen on %s:%u\n", bind.c_str(), port);
    return 1;
  }
  ENetAddress bound{};
  // With port 0 the system chooses, so the port to print is read back from the socket.
  enet_socket_get_address(host->socket, &bound);
  std::printf("listening %s:%u\n", bind.c_str(), static_cast<unsigned>(bound.port));
  std::fflush(stdout);

  std::unordered_map<ENetPeer*, Pairing> pairs;
  // Holds a key only while one client has sent it. The second client removes the entry, so a third
  // with the same key starts a new pair.
  std::unordered_map<std::uint32_t, ENetPeer*> waiting;
  ENetEvent event;
  while (!g_stop_requested) {
    // Waits up to 5 ms for the first event; the inner loop then takes whatever else is ready
    // without waiting.
    int result = enet_host_service(host, &event, 5);
    while (result > 0) {
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
          pairs[event.peer] = {};
          break;
        case ENET_EVENT_TYPE_RECEIVE: {
          Pairing& p = pairs[event.peer];
          if (!p.keyed) {
            // A first packet of any other length is dropped and leaves the client unkeyed, so it
            // can still send its key later.
            if (event.packet->dataLength == 4) {
              p.keyed = true;
              // The key is only compared for equality, so its byte order does not matter.
              std::memcpy(&p.key, event.packet->data, 4);
              const auto it = waiting.find(p.key);
              if (it == waiting.end()) {
                waiting.emplace(p.key, event.peer);
              } else {
                p.partner = it->second;
                pairs[it->second].partner = event.peer;
                waiting.erase(it);
                const std::uint8_t paired = 1;
                for (ENetPeer* peer : {event.peer, p.partner}) {
                  enet_peer_send(peer, 0, enet_packet_create(&paired, 1, ENET_PACKET_FLAG_RELIABLE));
                }
              }
            }
            enet_packet_destroy(event.packet);
          } else if (p.partner) {
            // The received packet keeps its flags, so it can be sent on as it is.
            if (enet_peer_send(p.partner, event.channelID, event.packet) != 0) enet_packet_destroy(event.packet);
          } else {
            enet_packet_destroy(event.packet);
          }
          break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          const auto it = pairs.find(event.peer);
          if (it != pairs.end()) {
            // Unlinks the client left behind, so its later packets are dropped instead of going to
            // a peer that is gone.
            if (it->second.partner) pairs[it->second.partner].partner = nullptr;
            if (it->second.keyed && !it->second.partner) waiting.erase(it->second.key);
            pairs.erase(it);
          }
          break;
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
      result = enet_host_service(host, &event, 0);
    }
    enet_host_flush(host);
  }
  // This raises no disconnect event here, so the map stays unchanged while it is walked.
  for (auto& entry : pairs) enet_peer_disconnect_now(entry.first, 0);
  enet_host_flush(host);
  enet_host_destroy(host);
  enet_deinitialize();
  return 0;
}
