#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Subsystem.h"
#include "platform/net/NetTypes.h"

namespace qb::platform {

class Device;
class GameObject;
class NetworkView;
class RelayClient;
class Transport;

// The realtime multiplayer service as the game code sees it: connect, offline mode, rooms by name,
// the member list, the master client, networked spawn and destroy, RPCs and position sync.
// Everything is delivered on the device's thread during the network step of the frame.
class NetworkService : public Subsystem {
 public:
  // Makes the transport for one connection (ENet in the app, in-process in tests).
  using TransportFactory = std::function<std::unique_ptr<Transport>()>;

  NetworkService(Device& device, TransportFactory factory, NetworkSettings settings = {});
  ~NetworkService() override;

  NetworkSettings& settings() { return settings_; }

  // --- connection -----------------------------------------------------------------------------
  // Connects to the relay; false when already connecting or connected.
  bool connect_using_settings();
  void disconnect();
  // Offline: connected at once (connected-to-master follows in the next network step), rooms of
  // one member, this device the master client, RPCs and spawns local. Switching it on disconnects
  // from the relay first.
  void set_offline_mode(bool offline);
  bool offline_mode() const { return offline_; }
  // A second way to a relay, taken once and quietly when the configured relay does not answer
  // (nobody there, no network): the app's own relay. The game sees no disconnect, only the
  // connection made a little later. Empty: a connect that fails reports a disconnect.
  void set_fallback(TransportFactory factory) { fallback_ = std::move(factory); }
  // Connected (or connecting) through the fallback rather than the configured relay.
  bool on_fallback() const { return on_fallback_; }
  bool automatically_sync_scene = false;
  std::string nick_name;  // announced to the room when connecting

  bool is_connected() const;
  bool is_connected_and_ready() const;  // connected to the relay's master server, not mid-operation
  bool in_room() const;

  // --- rooms ----------------------------------------------------------------------------------
  // Outcomes arrive as callbacks (joined, create failed) in a later network step.
  bool create_room(const std::string& name, const RoomOptions& options = {});
  bool join_room(const std::string& name);
  // Leaves the current room; `become_inactive` keeps this member's seat as inactive.
  bool leave_room(bool become_inactive = true);
  std::string room_name() const;
  int room_player_count() const;
  int room_max_players() const;
  // The members in actor-number order.
  std::vector<Player> player_list() const;
  const Player* player(int actor_number) const;
  Player local_player() const;
  bool is_master_client() const;

  // --- networked objects ----------------------------------------------------------------------
  // A copy of a template on every device of the room, owned by this device. Outside a room and
  // offline it is a local copy. nullptr when the template is unknown.
  GameObject* instantiate(const std::string& template_name, Vec3 position, Quat rotation);
  // Removes a networked object on every device; only its owner may do so. An object destroyed
  // locally instead (through the device) leaves the other copies alone; when it is the owner's,
  // the relay is told to stop keeping it.
  void destroy(GameObject& object);

  // Used by NetworkView.
  void send_rpc(NetworkView& view, const std::string& method, RpcTarget target, RpcArgs args);
  void register_view(NetworkView& view);
  void unregister_view(const NetworkView& view);
  NetworkView* find_view(int view_id) const;
  int local_actor() const;
  // The live connection's transport, or nullptr (tests use it to kill a connection silently).
  Transport* transport() const;

  // Sent on a spawn's view id just before the spawn when the spawned object belongs to a scope of
  // the sender (a match): the copy then belongs to the receiver's open scope, and where none is open
  // (its match has already ended there) it is not made at all. A convention between devices; the
  // relay forwards it like any RPC.
  static constexpr const char* kScopedSpawnRpc = "~scoped-spawn";

  // Subsystem hooks.
  void on_network(Device&) override;
  void on_after_routines(Device&) override;  // position sync
  void on_scene_unloading(Device&, Scene&) override;

 private:
  void forget_if_mine(const NetworkView& view);
  // Whether the copy of a spawn from `owner` is one that must not be made here: it belongs to a
  // scope of the sender's and no scope is open on this device.
  bool late_for_its_scope(int owner, int view_id, const std::string& template_name);
  void detach_spawned_views();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  Device* device_;
  bool start_client(const TransportFactory& factory);

  TransportFactory factory_;
  TransportFactory fallback_;
  bool on_fallback_ = false;
  NetworkSettings settings_;
  bool offline_ = false;
};

}  // namespace qb::platform
