#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "relay/protocol/Codes.h"
#include "relay/protocol/Limits.h"
#include "relay/protocol/Messages.h"

namespace qb::relay {

// A connection as the host transport numbers it; unique among connected peers.
using PeerId = std::uint32_t;

// Where the core's output goes: the ENet host in the server, a queue in tests and in-process play.
class RelayOutput {
 public:
  virtual ~RelayOutput() = default;
  virtual void send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
  // Closes the connection after the messages already sent to it. The core forgets the peer at
  // once; the host still reports on_peer_disconnected later, which is then ignored.
  virtual void disconnect(PeerId peer, DisconnectReason reason) = 0;
};

// What a room directory answered; see RoomDirectory.
struct DirectoryReply {
  enum class Kind : std::uint8_t {
    Claimed,      // the name is registered for this relay
    Taken,        // another relay holds the name
    Found,        // the name is held by the relay at `host`:`port`
    Missing,      // nobody holds the name
    Unavailable,  // the directory could not be asked
  };
  Kind kind = Kind::Unavailable;
  std::string host;
  std::uint16_t port = 0;
};

// The room names of several relays, shared, so that a party code is held by one relay at most and
// a join can be sent to the relay that holds it. Requests are answered later, through
// RelayCore::on_directory_reply with the same ticket; a directory may answer from another thread
// only if its owner hands the reply to the core's thread.
class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Registers `name` for this relay unless another one holds it (atomically).
  virtual void claim(std::uint64_t ticket, const std::string& name) = 0;
  // Which relay holds `name`.
  virtual void lookup(std::uint64_t ticket, const std::string& name) = 0;
  // This relay no longer holds `name`. No answer.
  virtual void release(const std::string& name) = 0;
  // False while the directory cannot be reached: no new rooms then.
  virtual bool available() const = 0;
  // Hands over the answers ready since the last call, on the core's thread.
  virtual void poll(std::vector<std::pair<std::uint64_t, DirectoryReply>>& out) { (void)out; }
};

struct RelayConfig {
  std::string app_id = "quillbox";                    // Hello.app_id must equal it
  std::uint32_t protocol_version = kProtocolVersion;  // Hello.protocol_version must equal it
  double hello_timeout = 10.0;         // seconds a new connection has to send Hello
  // Failed joins are limited per connection first: one more than the limit within the window locks
  // that connection out of create and join. Per address (everyone behind one NAT) the budget is far
  // higher, so that one prober cannot lock out its neighbours, but reconnecting does not reset it.
  int failed_join_limit = 10;           // per connection within the window
  int failed_join_address_limit = 100;  // per address within the window
  double failed_join_window = 10.0;     // seconds
  double failed_join_lockout = 30.0;    // seconds create and join are refused once locked
  int malformed_limit = 20;            // malformed packets within the window; one more disconnects
  double malformed_window = 10.0;      // seconds
  // Connections from one address at once; the next is closed with AddressLimit. High enough for a
  // carrier NAT with many players behind one address. 0: no cap.
  std::size_t max_peers_per_address = 1000;
  // A member counts towards the traffic figures of rooms (RelayStats::settled_packets) once it has
  // been in its room this long: a party that has just met does not send much yet.
  double settle_seconds = 1.0;
};

// Counters since the core was made, for logs and tests.
struct RelayStats {
  std::uint64_t peers_connected = 0;     // connections seen
  std::uint64_t handshakes_refused = 0;  // wrong app id, wrong version, no Hello
  std::uint64_t packets_received = 0;
  std::uint64_t room_packets = 0;        // received from members of a room
  std::uint64_t settled_packets = 0;     // received from members in their room for settle_seconds
  std::uint64_t packets_sent = 0;        // one per recipient
  std::uint64_t malformed = 0;           // undecodable, wrong channel or a relay-to-client type
  std::uint64_t oversized = 0;           // larger than their channel allows (also counted as malformed)
  std::uint64_t disconnected_for_garbage = 0;
  std::uint64_t rooms_created = 0;
  std::uint64_t failed_joins = 0;        // not found, full, or create of an existing name
  std::uint64_t rate_limited = 0;        // create or join refused with TooManyAttempts
  std::uint64_t address_limited = 0;     // connections closed over the per-address cap
  std::uint64_t busy_refusals = 0;       // creates refused with RelayBusy
  std::uint64_t timed_out = 0;           // peers dropped for silence
  std::uint64_t redirects = 0;           // joins sent to the relay that holds the room
  std::uint64_t not_in_room = 0;         // room requests from a peer outside any room
  std::uint64_t not_owner = 0;           // destroy, forget or position update of another actor's object
  std::uint64_t objects_forgotten = 0;   // retained objects dropped at their owner's Forget
  std::uint64_t spawns_rejected = 0;     // foreign or used view id, or the room's object limit
  std::uint64_t rpcs_forwarded = 0;
  std::uint64_t transforms_forwarded = 0;
};

// The relay's rules, free of any transport: handshake, rooms by exact name, actors and master
// client, routing of RPCs, networked objects and position updates, limits. Single-threaded; time is
// whatever the last tick() said, so tests drive it deterministically.
class RelayCore {
 public:
  explicit RelayCore(RelayOutput& output, RelayConfig config = {});
  ~RelayCore();
  RelayCore(const RelayCore&) = delete;
  RelayCore& operator=(const RelayCore&) = delete;

  // `address` groups connections from one network address for the failed-join limit, so that
  // reconnecting does not reset it; empty keeps the count per connection.
  void on_peer_connected(PeerId peer, std::string_view address = {});
  void on_packet(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes);
  // `cause` is for the log only (TimedOut when the host gave up on a silent peer).
  void on_peer_disconnected(PeerId peer, DisconnectReason cause = DisconnectReason::None);
  // Advances the core's clock (seconds, never decreasing) and runs the timers: Hello deadlines,
  // expiry of failed-join records.
  void tick(double now_seconds);
  // Stops: every peer is disconnected with ServerShutdown and all rooms are gone.
  void shutdown();
  // Closes one connection for a reason found outside the core (its outgoing queue overflowed).
  void drop_peer(PeerId peer, DisconnectReason reason);
  // With a directory, new room names are claimed in it first and joins of rooms held elsewhere are
  // answered with a Redirect. `self_host`:`self_port` is how clients reach this relay; a directory
  // entry naming it for a room it does not have is stale (a crash and restart) and means not found.
  void set_directory(RoomDirectory* directory, std::string self_host, std::uint16_t self_port);
  void on_directory_reply(std::uint64_t ticket, const DirectoryReply& reply);
  // Names of the rooms this relay holds (for a directory that refreshes its entries).
  std::vector<std::string> room_names() const;
  // While busy, new rooms are refused with RelayBusy; existing rooms and joins go on as before.
  void set_busy(bool busy) { busy_ = busy; }
  bool busy() const { return busy_; }
  // Rooms this relay takes at most, those being registered in the directory included; creates past
  // it are refused with RelayBusy like a busy relay's. Rooms already made are never touched.
  void set_room_budget(std::size_t rooms) { room_budget_ = rooms; }
  std::size_t room_budget() const { return room_budget_; }

  const RelayStats& stats() const { return stats_; }
  const RelayConfig& config() const { return config_; }
  double now() const { return now_; }
  std::size_t peer_count() const { return peers_.size(); }
  std::size_t room_count() const { return rooms_.size(); }
  enum class Members : std::uint8_t {
    All,             // every peer in a room
    Settled,         // in its room for config().settle_seconds
    SettledSending,  // settled, and sent something in the last settle_seconds
  };
  std::size_t member_count(Members which = Members::All) const;
  bool room_exists(std::string_view name) const;
  // Active members of a room in actor order; empty when there is no such room.
  std::vector<Member> room_members(std::string_view name) const;
  std::size_t room_object_count(std::string_view name) const;

 private:
  struct Peer;
  struct Room;
  struct FailureRecord;
  struct AddressRecord;

  void handle_hello(Peer& peer, const Hello& m);
  void handle(Peer& peer, const SetNickname& m);
  void handle(Peer& peer, const CreateRoom& m);
  void handle(Peer& peer, const JoinRoom& m);
  void handle(Peer& peer, const LeaveRoom& m);
  void handle(Peer& peer, const Rpc& m);
  void handle(Peer& peer, const Spawn& m);
  void handle(Peer& peer, const Destroy& m);
  void handle(Peer& peer, const Transform& m);
  void handle(Peer& peer, const Forget& m);
  void handle(Peer& peer, const Hello& m);

  struct Pending;
  void create_room(Peer& peer, const CreateRoom& m);
  void join_existing(Peer& peer, Room& room);
  void enter_room(Peer& peer, Room& room, bool created);
  void leave_room(Peer& peer);
  void refuse(Peer& peer, Code code);
  void reject(Peer& peer, MessageType request, Code code);
  void count_malformed(Peer& peer);
  void close(Peer& peer, DisconnectReason reason);
  bool locked_out(Peer& peer);
  void record_failed_join(Peer& peer);
  bool record_failure(FailureRecord& record, int limit);
  AddressRecord& address_of(Peer& peer);
  std::int32_t owner_of(const Room& room, std::int32_t view_id) const;

  void send(PeerId peer, const ServerMessage& message);
  void send_to_others(const Room& room, PeerId except, const ServerMessage& message);
  void send_encoded(PeerId peer, Channel channel);

  RelayOutput& output_;
  RelayConfig config_;
  RelayStats stats_;
  double now_ = 0.0;
  double next_sweep_ = 0.0;
  std::unordered_map<PeerId, std::unique_ptr<Peer>> peers_;
  std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
  // Connections and failed-join history by address (or "#peer" for connections without one).
  std::unordered_map<std::string, std::unique_ptr<AddressRecord>> addresses_;
  bool busy_ = false;
  std::size_t room_budget_ = std::numeric_limits<std::size_t>::max();
  RoomDirectory* directory_ = nullptr;
  std::string self_host_;
  std::uint16_t self_port_ = 0;
  std::uint64_t next_ticket_ = 1;
  std::unordered_map<std::uint64_t, std::unique_ptr<Pending>> pending_;  // directory requests by ticket
  std::unordered_map<std::string, std::uint64_t> claiming_;             // names being claimed
  // Connections waiting for Hello, oldest first; all share one timeout, so a queue keeps the order.
  std::deque<std::pair<PeerId, double>> hello_deadlines_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace qb::relay
