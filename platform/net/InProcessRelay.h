#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <queue>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Transport.h"
#include "relay/core/RelayCore.h"

namespace qb::platform {

struct InProcessRelayOptions {
  relay::RelayConfig core;         // app id, version and limits of the relay
  double one_way_delay = 0.0;      // seconds from a send to its delivery, both directions
  double unreliable_loss = 0.0;    // probability in [0, 1] that a channel-1 packet is lost
  std::uint64_t seed = 1;          // loss is drawn from a generator seeded with it
  double peer_timeout = 5.0;       // seconds after a client goes silent until the relay drops it
  double connect_timeout = 5.0;    // seconds until a connect to a stopped relay fails
};

// A RelayCore running inside the process, for tests and for two devices in one process. Each
// InProcessTransport is one peer. Nothing moves by itself: traffic is delivered by virtual time when
// a transport is polled, so runs are exactly repeatable. Outlives its transports.
class InProcessRelay : private relay::RelayOutput {
 public:
  explicit InProcessRelay(InProcessRelayOptions options = {});
  ~InProcessRelay() override;
  InProcessRelay(const InProcessRelay&) = delete;
  InProcessRelay& operator=(const InProcessRelay&) = delete;

  void set_delay(double one_way_seconds) { options_.one_way_delay = one_way_seconds; }
  void set_loss(double unreliable_probability) { options_.unreliable_loss = unreliable_probability; }
  void set_peer_timeout(double seconds) { options_.peer_timeout = seconds; }

  // Processes everything that reaches the relay by `now` (transports call it from poll()).
  void advance(double now);
  // The relay goes away at the time of the last advance. Graceful: connected clients are told
  // (ServerShutdown) after the one-way delay. Not graceful (a crash): they only notice the silence,
  // after the peer timeout.
  void stop(bool graceful = true);
  // Runs again after stop(), with no rooms.
  void start();
  bool running() const { return running_; }

  const relay::RelayCore& core() const { return *core_; }
  double now() const { return now_; }
  std::uint64_t unreliable_dropped() const { return unreliable_dropped_; }

 private:
  friend class InProcessTransport;

  enum class ToRelay : std::uint8_t { Connect, Packet, Leave, Silence };
  struct Arrival {  // something reaching the relay
    double time;
    std::uint64_t order;
    ToRelay kind;
    relay::PeerId peer;
    Channel channel;
    std::vector<std::uint8_t> data;
  };
  struct Later {
    bool operator()(const Arrival& a, const Arrival& b) const {
      return a.time != b.time ? a.time > b.time : a.order > b.order;
    }
  };
  struct Delivery {  // something reaching a client
    double time;
    TransportEvent event;
  };
  struct Link {
    std::deque<Delivery> inbox;   // in delivery order
    double last_to_relay = 0.0;   // arrival times only grow, so a channel never reorders
    double last_to_client = 0.0;
    double client_now = 0.0;      // the transport's clock at its last poll
    bool open = false;            // connected as far as the client knows
    bool relay_knows = false;     // the core has the peer
    bool killed = false;
  };

  // Used by InProcessTransport.
  relay::PeerId open_link(double client_now);
  void close_link(relay::PeerId peer);
  Link* link(relay::PeerId peer);
  void client_connect(relay::PeerId peer);
  void client_send(relay::PeerId peer, Channel channel, std::span<const std::uint8_t> bytes);
  void client_disconnect(relay::PeerId peer);
  void client_kill(relay::PeerId peer);
  void client_poll(relay::PeerId peer, double now, std::vector<TransportEvent>& out);

  void to_relay(relay::PeerId peer, ToRelay kind, double time, Channel channel = Channel::Reliable,
                std::span<const std::uint8_t> bytes = {});
  void to_client(relay::PeerId peer, double time, TransportEvent event);
  bool lose(Channel channel);
  void process(Arrival& arrival);

  // relay::RelayOutput
  void send(relay::PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
  void disconnect(relay::PeerId peer, relay::DisconnectReason reason) override;

  InProcessRelayOptions options_;
  std::unique_ptr<relay::RelayCore> core_;
  bool running_ = true;
  double now_ = 0.0;          // the relay's clock: time of the arrival being processed
  std::uint64_t next_order_ = 0;
  relay::PeerId next_peer_ = 1;
  std::priority_queue<Arrival, std::vector<Arrival>, Later> arrivals_;
  std::unordered_map<relay::PeerId, Link> links_;
  std::mt19937_64 random_;
  std::uint64_t unreliable_dropped_ = 0;
};

}  // namespace qb::platform
