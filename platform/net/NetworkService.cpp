/*
 * Gives a device's scene its rooms, networked objects and RPCs, either over a RelayClient or, in
 * offline mode, with a room of one simulated here. Requests go to the client at once, but their
 * results come back as events: on_network() polls the client once a step, replays the events in
 * order against its own copy of the member list, and turns them into callbacks, spawned objects
 * and RPC dispatches. on_after_routines() moves the copies owned by others and sends out the
 * transforms of this device's own. The view table in Impl links the two directions by view id.
 */
#include "platform/net/NetworkService.h"

#include <algorithm>
#include <map>

#include "platform/engine/Component.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkCallbacks.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RelayClient.h"
#include "platform/net/Transport.h"

namespace qb::platform {

namespace {
constexpr double kSyncInterval = 0.05;  // seconds between transform updates (20 a second)
constexpr int kOfflineActor = 1;
}  // namespace

struct NetworkService::Impl {
  // Declared before the client, which is built on it: members are destroyed in reverse order, so
  // the client goes first.
  std::unique_ptr<Transport> transport;
  std::unique_ptr<RelayClient> client;
  std::vector<ClientEvent> events;
  std::vector<std::function<void()>> queued;  // callbacks raised outside the network step

  bool offline_in_room = false;
  std::string offline_room;
  int offline_next_view = kOfflineActor * NetworkView::kFirstSpawnedViewId;

  std::map<int, NetworkView*> views;
  std::vector<Player> last_players;  // the member list as of the last change, for leave callbacks
  std::vector<Player> player_cache;  // what player() hands out pointers into

  // The client applies a whole network step's membership changes when it reads them; while the
  // step's events are delivered one by one, the room is as of the event being delivered, so an RPC
  // sent just before its sender left still comes from a member (and from the master client).
  bool delivering = false;
  bool in_room_after_poll = false;
  std::vector<RoomMember> members;  // actor order
  int master_actor = 0;

  // The delivered room holds, unless this device left the room itself since the poll.
  bool use_delivered() const { return delivering && (client->in_room() || !in_room_after_poll); }

  struct Remote {
    Vec3 from_pos{0.0f}, to_pos{0.0f};
    Quat from_rot{1, 0, 0, 0}, to_rot{1, 0, 0, 0};
    Vec3 from_scale{1.0f}, to_scale{1.0f};
    bool has_scale = false;
    // Zero means that no update has come yet; the first one is shown at its position without a
    // glide.
    double received = 0.0;
  };
  std::map<int, Remote> remotes;
  double last_sync = -1.0;

  // Per sender, the view id of its next spawn when that spawn belongs to a scope of the sender's
  // (announced by kScopedSpawnRpc just before it). One entry per member: a spawn the relay refused
  // leaves its entry to be replaced by the next note.
  std::map<int, int> scoped_next;
  // The ids of copies not made because their scope had ended here, most recent last, so that what
  // their owner still sends to them is dropped quietly. Bounded: such copies come a few per match.
  static constexpr size_t kUnmadeKept = 64;
  std::vector<int> unmade;
  bool was_unmade(int id) const { return std::find(unmade.begin(), unmade.end(), id) != unmade.end(); }
  void forget_spawn_notes() {
    scoped_next.clear();
    unmade.clear();
  }
};

NetworkService::NetworkService(Device& device, TransportFactory factory, NetworkSettings settings)
    : impl_(std::make_unique<Impl>()),
      device_(&device),
      factory_(std::move(factory)),
      settings_(std::move(settings)) {}

NetworkService::~NetworkService() {
  if (impl_->client) impl_->client->disconnect();
}

// --- callbacks --------------------------------------------------------------------------------

namespace {
// Collects the receivers before calling any, since a callback may destroy components or change the
// scene. Each reference is resolved again just before its call, and a component that has gone or
// been disabled by an earlier callback is skipped.
template <class F>
void notify(Device& d, F&& f) {
  Scene* scene = d.scene();
  if (!scene) return;
  std::vector<Ref<Component>> targets;
  for (Component* c : scene->find_components<Component>()) {
    if (dynamic_cast<NetworkCallbacks*>(c) && c->is_active_and_enabled()) {
      targets.push_back(c->ref<Component>());
    }
  }
  for (auto& t : targets) {
    if (Component* c = t.get(); c && c->is_active_and_enabled()) f(*dynamic_cast<NetworkCallbacks*>(c));
  }
}
}  // namespace

// --- connection -------------------------------------------------------------------------------

bool NetworkService::connect_using_settings() {
  if (offline_) {
    device_->log().warn("connect ignored: the network service is in offline mode");
    return false;
  }
  // Only a connected client blocks a new attempt; one that is not connected is replaced in
  // start_client(). Clearing on_fallback_ makes the attempt begin with the main factory and allows
  // the fallback one more try.
  if (impl_->client && impl_->client->connected()) return false;
  on_fallback_ = false;
  return start_client(factory_);
}

bool NetworkService::start_client(const TransportFactory& factory) {
  impl_->client.reset();
  impl_->transport = factory ? factory() : nullptr;
  if (!impl_->transport) {
    device_->log().error("cannot connect: no network transport is available");
    return false;
  }
  impl_->client = std::make_unique<RelayClient>(*impl_->transport);
  if (!impl_->client->connect(settings_.host, settings_.port, settings_.app_id,
                              settings_.protocol_version, nick_name)) {
    device_->log().error("cannot connect to the relay at {}:{}", settings_.host, settings_.port);
    impl_->client.reset();
    impl_->transport.reset();
    return false;
  }
  if (on_fallback_) {
    device_->log().info("connecting to the app's own relay");
  } else {
    device_->log().info("connecting to the relay at {}:{}", settings_.host, settings_.port);
  }
  return true;
}

void NetworkService::disconnect() {
  if (offline_) {
    offline_ = false;
    impl_->offline_in_room = false;
    // Callbacks are queued for the next on_network() in offline mode, so they do not run inside
    // the caller's own call.
    impl_->queued.push_back([this] {
      notify(*device_, [](NetworkCallbacks& c) { c.OnDisconnected("ClientRequest"); });
    });
    return;
  }
  // The client is kept here; on_network() drops it after reading its Disconnected event.
  if (impl_->client) impl_->client->disconnect();
}

void NetworkService::set_offline_mode(bool offline) {
  if (offline == offline_) return;
  if (offline) {
    if (impl_->client) {
      impl_->client->disconnect();
      impl_->client.reset();
      impl_->transport.reset();
    }
    offline_ = true;
    impl_->queued.push_back([this] {
      notify(*device_, [](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
    });
  } else {
    offline_ = false;
    impl_->offline_in_room = false;
  }
}

bool NetworkService::is_connected() const {
  return offline_ || (impl_->client && impl_->client->connected());
}

bool NetworkService::is_connected_and_ready() const {
  return offline_ || (impl_->client && impl_->client->connected_and_ready());
}

bool NetworkService::in_room() const {
  if (offline_) return impl_->offline_in_room;
  return impl_->client && impl_->client->in_room();
}

// --- rooms ------------------------------------------------------------------------------------

bool NetworkService::create_room(const std::string& name, const RoomOptions& options) {
  if (offline_) {
    if (impl_->offline_in_room) return false;
    impl_->offline_in_room = true;
    impl_->offline_room = name;
    impl_->queued.push_back([this] { notify(*device_, [](NetworkCallbacks& c) { c.OnJoinedRoom(); }); });
    return true;
  }
  if (!impl_->client) return false;
  impl_->client->set_nickname(nick_name);
  return impl_->client->create_room(name, options);
}

bool NetworkService::join_room(const std::string& name) {
  // Offline there is nothing to look up: joining makes the room, and like create_room() it fails
  // when already in one.
  if (offline_) return create_room(name);
  if (!impl_->client) return false;
  impl_->client->set_nickname(nick_name);
  return impl_->client->join_room(name);
}

bool NetworkService::leave_room(bool become_inactive) {
  if (!in_room()) return false;
  // Objects spawned through the network go with the room.
  std::vector<NetworkView*> spawned;
  // The views are collected first because the next loop erases from this map. There each entry
  // goes before its object is destroyed, so unregister_view() finds nothing and sends no forget.
  for (auto& [id, v] : impl_->views) {
    if (!v->is_scene_view()) spawned.push_back(v);
  }
  for (NetworkView* v : spawned) {
    impl_->views.erase(v->view_id);
    device_->destroy(v->game_object());
  }
  if (offline_) {
    impl_->offline_in_room = false;
    impl_->queued.push_back([this] { notify(*device_, [](NetworkCallbacks& c) { c.OnLeftRoom(); }); });
    return true;
  }
  return impl_->client->leave_room(become_inactive);
}

std::string NetworkService::room_name() const {
  if (offline_) return impl_->offline_in_room ? impl_->offline_room : std::string{};
  return impl_->client && impl_->client->in_room() ? impl_->client->room_name() : std::string{};
}

int NetworkService::room_player_count() const { return static_cast<int>(player_list().size()); }

int NetworkService::room_max_players() const { return offline_ ? 1 : 2; }

std::vector<Player> NetworkService::player_list() const {
  std::vector<Player> out;
  if (offline_) {
    if (impl_->offline_in_room) out.push_back({kOfflineActor, nick_name, true, true});
    return out;
  }
  if (!impl_->client) return out;
  const bool delivered = impl_->use_delivered();
  if (!delivered && !impl_->client->in_room()) return out;
  const int master = delivered ? impl_->master_actor : impl_->client->master_actor();
  for (const RoomMember& m : delivered ? impl_->members : impl_->client->members()) {
    out.push_back({m.actor, m.nickname, m.actor == impl_->client->local_actor(), m.actor == master});
  }
  return out;
}

const Player* NetworkService::player(int actor_number) const {
  // The pointer returned points into this cache, so it holds only until the next call of player().
  impl_->player_cache = player_list();
  for (const Player& p : impl_->player_cache) {
    if (p.actor_number == actor_number) return &p;
  }
  return nullptr;
}

Player NetworkService::local_player() const {
  for (const Player& p : player_list()) {
    if (p.is_local) return p;
  }
  // Reached when the list has no local entry, as outside a room; the actor number is then 0 online
  // and 1 offline.
  return {local_actor(), nick_name, true, is_master_client()};
}

bool NetworkService::is_master_client() const {
  if (offline_) return true;
  if (!impl_->client) return false;
  // Zero stands for no master, and is ruled out first so that it cannot match a local actor of 0.
  if (impl_->use_delivered()) return impl_->master_actor != 0 && impl_->master_actor == impl_->client->local_actor();
  return impl_->client->is_master_client();
}

int NetworkService::local_actor() const {
  if (offline_) return kOfflineActor;
  return impl_->client && impl_->client->in_room() ? impl_->client->local_actor() : 0;
}

Transport* NetworkService::transport() const { return impl_->client ? impl_->transport.get() : nullptr; }

// --- networked objects ------------------------------------------------------------------------

GameObject* NetworkService::instantiate(const std::string& template_name, Vec3 position, Quat rotation) {
  // Only a joined relay room makes the spawn shared. Otherwise the object is made here alone, with
  // an id from the offline counter.
  const bool online = !offline_ && impl_->client && impl_->client->in_room();
  int id = 0;
  if (online) {
    id = impl_->client->allocate_view_id();
    if (id == 0) {
      device_->log().error("cannot spawn '{}': no view id left for this member", template_name);
      return nullptr;
    }
  }
  GameObject* obj = device_->instantiate(template_name, position, rotation);
  if (!obj) return nullptr;
  NetworkView* view = obj->get_component<NetworkView>();
  if (!view) {
    if (online) device_->log().warn("'{}' has no network view: spawned on this device only", template_name);
    return obj;
  }
  if (!online) id = impl_->offline_next_view++;
  view->view_id = id;
  view->set_owner_actor(online ? impl_->client->local_actor() : kOfflineActor);
  register_view(*view);
  if (online) {
    // The note goes first, on the same ordered channel, so the copy is judged when it arrives.
    if (obj->scope() != 0 && !obj->outlives_scopes())
      impl_->client->send_rpc(id, kScopedSpawnRpc, RpcTarget::Others, {});
    impl_->client->spawn(id, template_name, position, rotation);
  }
  return obj;
}

void NetworkService::destroy(GameObject& object) {
  NetworkView* view = object.get_component<NetworkView>();
  if (!view) {
    device_->destroy(object);
    return;
  }
  if (!view->is_mine()) {
    device_->log().warn("destroy of '{}' ignored: only its owner may destroy it", object.name());
    return;
  }
  // A second destroy of the same object (or one for a copy the relay already removed) only ends
  // the local object.
  const auto it = impl_->views.find(view->view_id);
  // The id alone is not enough: after a clash another view may hold it, and neither the relay's
  // object nor the table entry may be taken from that one.
  const bool registered = it != impl_->views.end() && it->second == view;
  const bool online = !offline_ && impl_->client && impl_->client->in_room();
  if (online && registered) impl_->client->destroy(view->view_id);
  // Gone from the table before the object is destroyed, so unregister_view() does not add a forget
  // to the destroy already sent.
  if (registered) impl_->views.erase(it);
  impl_->remotes.erase(view->view_id);
  device_->destroy(object);
}

void NetworkService::register_view(NetworkView& view) {
  // emplace() keeps an existing entry. On a clash the first view keeps the id and the second stays
  // out of the table, so RPCs for that id reach the first; registering the same view twice changes
  // nothing.
  auto [it, inserted] = impl_->views.emplace(view.view_id, &view);
  if (!inserted && it->second != &view) {
    device_->log().error("view id {} of '{}' is already used by '{}'", view.view_id,
                         view.game_object().name(), it->second->game_object().name());
  }
}

void NetworkService::unregister_view(const NetworkView& view) {
  auto it = impl_->views.find(view.view_id);
  if (it != impl_->views.end() && it->second == &view) {
    // Still registered, so it was not destroyed over the network: the owner ended its own copy
    // locally, and the relay can stop keeping the object. The other copies stay.
    forget_if_mine(view);
    impl_->views.erase(it);
  }
  impl_->remotes.erase(view.view_id);
}

// Tells the relay to forget an object only if this device owns it and is in a relay room; scene
// views, other members' copies and calls outside a room are left alone.
void NetworkService::forget_if_mine(const NetworkView& view) {
  if (view.is_scene_view() || offline_ || !impl_->client || !impl_->client->in_room()) return;
  if (view.owner_actor() != impl_->client->local_actor()) return;
  impl_->client->forget(view.view_id);
}

// Tells whether a Spawned event must be skipped. Say actor 2's note holds 2005: a spawn of 2005 by
// actor 2 uses the note up, and a spawn with another id leaves it alone. With a scope running here
// the copy is made; with current_scope() at 0 the id goes into unmade, so on_network() can drop
// its later RPCs quietly, and the result is true.
bool NetworkService::late_for_its_scope(int owner, int view_id, const std::string& template_name) {
  const auto note = impl_->scoped_next.find(owner);
  if (note == impl_->scoped_next.end() || note->second != view_id) return false;
  impl_->scoped_next.erase(note);
  if (device_->current_scope() != 0) return false;
  // Sent while the sender's match was on, arriving after this device's match ended: the sender
  // ends its own copy with its match, and nothing here would ever end this one.
  device_->log().info("late copy of '{}' ({}) not made: its match has ended on this device", template_name,
                      view_id);
  if (impl_->unmade.size() >= Impl::kUnmadeKept) impl_->unmade.erase(impl_->unmade.begin());
  impl_->unmade.push_back(view_id);
  return true;
}

// Has to run on joining before any Spawned event of the new room is handled, or one that reuses an
// old id would be taken for a duplicate and skipped.
void NetworkService::detach_spawned_views() {
  // Objects spawned before this room belong to no room any more: they stay on screen as local
  // objects and give their ids up, so the new room's spawns cannot collide with them.
  std::erase_if(impl_->views, [](const auto& entry) { return !entry.second->is_scene_view(); });
  impl_->remotes.clear();
}

NetworkView* NetworkService::find_view(int view_id) const {
  auto it = impl_->views.find(view_id);
  // A destroyed view can still be in the table, so it counts as not found.
  return it == impl_->views.end() || it->second->destroyed() ? nullptr : it->second;
}

void NetworkService::send_rpc(NetworkView& view, const std::string& method, RpcTarget target,
                              RpcArgs args) {
  const bool online = !offline_ && impl_->client && impl_->client->in_room();
  // Outside a room nothing is sent or run locally, even for RpcTarget::All. In an offline room
  // there are no others, so only All has an effect.
  if (!online && !(offline_ && impl_->offline_in_room)) {
    device_->log().warn("RPC '{}' not sent: not in a room", method);
    return;
  }
  if (online && !impl_->client->send_rpc(view.view_id, method, target, args)) {
    device_->log().error("RPC '{}' could not be sent (protocol limits)", method);
  }
  // All runs here at once, inside the call; the relay carries it to the others.
  if (target == RpcTarget::All) view.dispatch(local_actor(), method, args);
}

// --- the network step -------------------------------------------------------------------------

void NetworkService::on_network(Device& d) {
  // Moved out before the loop, so a callback that queues another one does not grow the vector
  // being walked; the new one runs in the next step.
  auto queued = std::move(impl_->queued);
  impl_->queued.clear();
  for (auto& q : queued) q();

  if (!impl_->client) return;
  impl_->events.clear();
  // The state before the poll is copied as the starting point for the replay. If a step brings an
  // RPC from actor 2 and then its MemberLeft, the client has already lost actor 2, but the copy
  // keeps it until the second event is reached.
  const bool was_in_room = impl_->client->in_room();
  impl_->members = was_in_room ? impl_->client->members() : std::vector<RoomMember>{};
  impl_->master_actor = was_in_room ? impl_->client->master_actor() : 0;
  impl_->client->poll(d.time().unscaled_time, impl_->events);
  impl_->in_room_after_poll = impl_->client->in_room();
  impl_->delivering = true;
  // Both flags put work off until after the loop: the remaining events and player_list() still
  // need the client, and start_client() would replace it.
  bool drop_client = false;
  bool retry_on_fallback = false;
  for (ClientEvent& ev : impl_->events) {
    std::visit(
        [&](auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, client_event::Connected>) {
            d.log().info("connected to the relay");
            notify(d, [](NetworkCallbacks& c) { c.OnConnected(); });
          } else if constexpr (std::is_same_v<E, client_event::ConnectedToMaster>) {
            notify(d, [](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
          } else if constexpr (std::is_same_v<E, client_event::JoinedRoom>) {
            // The client's list already holds members whose MemberEntered comes later in this
            // step, which is why that branch checks for an existing entry.
            impl_->members = impl_->client->members();
            impl_->master_actor = e.master_actor;
            detach_spawned_views();
            impl_->forget_spawn_notes();
            impl_->last_players = player_list();
            notify(d, [](NetworkCallbacks& c) { c.OnJoinedRoom(); });
          } else if constexpr (std::is_same_v<E, client_event::CreateRoomFailed>) {
            d.log().error("creating the room failed: {}", e.message);
            const int code = static_cast<int>(e.code);
            notify(d, [&](NetworkCallbacks& c) { c.OnCreateRoomFailed(code, e.message); });
          } else if constexpr (std::is_same_v<E, client_event::JoinRoomFailed>) {
            d.log().error("joining the room failed: {}", e.message);
            const int code = static_cast<int>(e.code);
            notify(d, [&](NetworkCallbacks& c) { c.OnJoinRoomFailed(code, e.message); });
          } else if constexpr (std::is_same_v<E, client_event::LeftRoom>) {
            impl_->members.clear();
            impl_->master_actor = 0;
            notify(d, [](NetworkCallbacks& c) { c.OnLeftRoom(); });
          } else if constexpr (std::is_same_v<E, client_event::MemberEntered>) {
            auto& members = impl_->members;
            // Finds the place that keeps actor order: with 1 and 3 present, actor 2 goes in
            // between. An actor already there is not added twice.
            const auto at = std::lower_bound(members.begin(), members.end(), e.actor,
                                             [](const RoomMember& m, std::int32_t actor) { return m.actor < actor; });
            if (at == members.end() || at->actor != e.actor) members.insert(at, {e.actor, e.nickname});
            impl_->last_players = player_list();
            const Player p{e.actor, e.nickname, false, e.actor == impl_->master_actor};
            notify(d, [&](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(p); });
          } else if constexpr (std::is_same_v<E, client_event::MemberLeft>) {
            // The details are taken from the list saved at the last change, before it is rebuilt
            // without this member. For an unknown actor only the number is filled in.
            Player p{e.actor, {}, false, false};
            for (const Player& q : impl_->last_players) {
              if (q.actor_number == e.actor) p = q;
            }
            std::erase_if(impl_->members, [&](const RoomMember& m) { return m.actor == e.actor; });
            impl_->last_players = player_list();
            notify(d, [&](NetworkCallbacks& c) { c.OnPlayerLeftRoom(p); });
          } else if constexpr (std::is_same_v<E, client_event::MasterSwitched>) {
            impl_->master_actor = e.actor;
            const Player p{e.actor, {}, e.actor == impl_->client->local_actor(), true};
            notify(d, [&](NetworkCallbacks& c) { c.OnMasterClientSwitched(p); });
          } else if constexpr (std::is_same_v<E, client_event::Disconnected>) {
            impl_->members.clear();
            impl_->master_actor = 0;
            std::string cause(disconnect_cause_name(e.cause));
            if (!e.message.empty()) cause += ": " + e.message;
            drop_client = true;
            const bool unreachable =
                e.cause == DisconnectCause::ConnectFailed || e.cause == DisconnectCause::ConnectTimeout;
            // Only an attempt that never reached the relay falls back, and only once, since
            // on_fallback_ is set from then on until connect_using_settings() clears it.
            // OnDisconnected is held back here, as the attempt goes on.
            if (unreachable && fallback_ && !on_fallback_) {
              d.log().warn("the relay at {}:{} does not answer ({}); playing on the app's own relay",
                           settings_.host, settings_.port, cause);
              retry_on_fallback = true;
              return;
            }
            if (e.cause == DisconnectCause::Lost) {
              d.log().info("relay lost: the connection went silent");
            } else {
              d.log().info("disconnected from the relay ({})", cause);
            }
            notify(d, [&](NetworkCallbacks& c) { c.OnDisconnected(cause); });
          } else if constexpr (std::is_same_v<E, client_event::Rpc>) {
            // A spawn note is kept for late_for_its_scope() and not dispatched, since the object
            // it speaks of does not exist here yet.
            if (e.method == kScopedSpawnRpc) {
              // Only the sender's own next spawn is judged by its note (both are stamped by the relay).
              impl_->scoped_next[e.sender_actor] = e.view_id;
            } else if (NetworkView* v = find_view(e.view_id)) {
              v->dispatch(e.sender_actor, e.method, e.args);
            } else if (impl_->was_unmade(e.view_id)) {
              d.log().debug("RPC '{}' dropped: the copy {} was not made (its match had ended)", e.method,
                            e.view_id);
            } else {
              d.log().error("RPC '{}' dropped: no object has view id {}", e.method, e.view_id);
            }
          } else if constexpr (std::is_same_v<E, client_event::Spawned>) {
            if (find_view(e.view_id)) return;
            if (late_for_its_scope(e.owner_actor, e.view_id, e.template_name)) return;
            GameObject* obj = d.instantiate(e.template_name, e.position, e.rotation);
            if (!obj) return;
            if (NetworkView* v = obj->get_component<NetworkView>()) {
              v->view_id = e.view_id;
              v->set_owner_actor(e.owner_actor);
              register_view(*v);
            } else {
              d.log().error("spawned template '{}' has no network view", e.template_name);
            }
          } else if constexpr (std::is_same_v<E, client_event::Destroyed>) {
            if (NetworkView* v = find_view(e.view_id)) {
              impl_->views.erase(e.view_id);
              impl_->remotes.erase(e.view_id);
              d.destroy(v->game_object());
            }
          } else if constexpr (std::is_same_v<E, client_event::Transform>) {
            NetworkView* v = find_view(e.view_id);
            if (!v || v->is_mine()) return;
            auto& r = impl_->remotes[e.view_id];
            // The first update sets start and end to the same position and rotation, so a new copy
            // jumps there. A later one starts from where the copy is drawn now, which avoids a
            // jump if the last glide was not finished. Scale glides from the current value in both
            // cases.
            const bool first = r.received == 0.0;
            Transform& t = v->transform();
            r.from_pos = first ? e.position : t.position();
            r.from_rot = first ? e.rotation : t.rotation();
            r.from_scale = t.local_scale();
            r.to_pos = e.position;
            r.to_rot = e.rotation;
            r.has_scale = e.scale.has_value();
            if (e.scale) r.to_scale = *e.scale;
            r.received = d.time().unscaled_time;
          } else if constexpr (std::is_same_v<E, client_event::Rejected>) {
            d.log().warn("the relay rejected a request: {}", e.message);
          }
        },
        ev);
  }
  impl_->delivering = false;
  // Client first, then the transport it uses. Clearing the remotes stops the glides, so the copies
  // stay where they are.
  if (drop_client) {
    impl_->client.reset();
    impl_->transport.reset();
    impl_->remotes.clear();
  }
  if (retry_on_fallback) {
    on_fallback_ = true;
    // A fallback that cannot start sends the OnDisconnected that was held back in the loop.
    if (!start_client(fallback_)) notify(d, [](NetworkCallbacks& c) { c.OnDisconnected("connect_failed"); });
  }
}

void NetworkService::on_after_routines(Device& d) {
  const double now = d.time().unscaled_time;
  // Copies glide from where they were to the latest update over one sync interval.
  for (auto& [id, r] : impl_->remotes) {
    NetworkView* v = find_view(id);
    if (!v) continue;
    // The share of the interval that has passed: for an update received at 10.00 and a time of
    // 10.02 it is 0.02 / 0.05 = 0.4, so a move from 0 to 10 shows 4. The clamp holds the copy on
    // its target when the next update is late.
    const float a = static_cast<float>(std::clamp((now - r.received) / kSyncInterval, 0.0, 1.0));
    Transform& t = v->transform();
    t.set_position(glm::mix(r.from_pos, r.to_pos, a));
    t.set_rotation(glm::slerp(r.from_rot, r.to_rot, a));
    if (r.has_scale) t.set_local_scale(glm::mix(r.from_scale, r.to_scale, a));
  }
  if (offline_ || !impl_->client || !impl_->client->in_room()) return;
  // The small tolerance lets a frame count that comes a rounding error short of 0.05 seconds;
  // without it the send would slip to the next frame, and the rate would drop.
  if (impl_->last_sync >= 0.0 && now - impl_->last_sync < kSyncInterval - 1e-6) return;
  impl_->last_sync = now;
  for (auto& [id, v] : impl_->views) {
    if (!v->sync_transform || v->destroyed() || !v->is_mine()) continue;
    const Transform& t = v->transform();
    impl_->client->send_transform(id, t.position(), t.rotation(), t.local_scale());
  }
}

void NetworkService::on_scene_unloading(Device&, Scene&) {
  // Done while the table still lists the views; once it is cleared, unregister_view() finds no
  // entry and sends nothing.
  for (const auto& [id, view] : impl_->views) forget_if_mine(*view);
  impl_->views.clear();
  impl_->remotes.clear();
}

}  // namespace qb::platform
