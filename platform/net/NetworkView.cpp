/*
 * Decides who owns a networked object and runs the RPCs addressed to it. A view finds the service
 * through its device, registers there on waking if it already has an id, and hands outgoing RPCs
 * over. A received RPC is looked up by name in dispatch, which records the sender while the method
 * runs so that from_owner can judge it.
 */
#include "platform/net/NetworkView.h"

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetworkService.h"

namespace qb::platform {

NetworkService* NetworkView::service() const {
  return device().subsystem<NetworkService>();
}

void NetworkView::awake() {
  if (view_id == 0) return;  // spawned objects are registered by the service once their id is known
  if (auto* s = service()) s->register_view(*this);
}

void NetworkView::on_destroy() {
  if (auto* s = service()) s->unregister_view(*this);
}

// A scene view has no owner of its own: the current master client is looked up on every call, with
// 0 when there is none or no room.
int NetworkView::owner_actor() const {
  if (is_scene_view()) {
    auto* s = service();
    if (!s || !s->in_room()) return 0;
    for (const Player& p : s->player_list()) {
      if (p.is_master_client) return p.actor_number;
    }
    return 0;
  }
  return owner_actor_;
}

bool NetworkView::from_owner() const {
  if (is_mine()) {
    const auto* s = service();
    return last_sender_ == 0 || (s && last_sender_ == s->local_actor());
  }
  return last_sender_ == owner_actor_;
}

bool NetworkView::is_mine() const {
  auto* s = service();
  if (!s || !s->in_room() || s->offline_mode()) return true;
  if (is_scene_view()) return s->is_master_client();
  return owner_actor_ == s->local_actor();
}

bool NetworkView::is_mine(const GameObject& object, bool without_view) {
  const NetworkView* v = object.get_component<NetworkView>();
  return v ? v->is_mine() : without_view;
}

bool NetworkView::from_owner(const GameObject& object, bool without_view) {
  const NetworkView* v = object.get_component<NetworkView>();
  return v ? v->from_owner() : without_view;
}

bool NetworkView::has_rpc(const std::string& method) const {
  return handlers_.count(method) != 0;
}

void NetworkView::send_rpc(const std::string& method, RpcTarget target, RpcArgs args) {
  if (auto* s = service()) {
    s->send_rpc(*this, method, target, std::move(args));
    return;
  }
  if (target == RpcTarget::All) dispatch(0, method, args);
}

void NetworkView::dispatch(int sender_actor, const std::string& method, const RpcArgs& args) {
  auto it = handlers_.find(method);
  // A registration whose component is gone counts as missing, since its call holds a raw pointer
  // to that component.
  if (it == handlers_.end() || !it->second.owner) {
    log().error("RPC '{}' dropped: object '{}' (view {}) has no such method", method, game_object().name(),
                view_id);
    return;
  }
  // Restored after the call so dispatches can nest: if an RPC from actor 2 leads to one from actor
  // 5, the outer method sees 2 again afterwards.
  const int previous = last_sender_;
  last_sender_ = sender_actor;
  const auto call = it->second.call;  // the method may register or drop handlers
  const bool ok = call(args);
  last_sender_ = previous;
  if (!ok) {
    log().error("RPC '{}' dropped: its {} argument(s) do not match the method on '{}'", method, args.size(),
                game_object().name());
  }
}

}  // namespace qb::platform
