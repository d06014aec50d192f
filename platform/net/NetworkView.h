#pragma once
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/net/NetTypes.h"

namespace qb::platform {

class NetworkService;

// The network identity of an object: its view id in the room, its owner, and the RPC methods of
// its components, registered by their exact names. An RPC sent through a view runs the method of
// the same name on the same view of the other devices (and, for All, on this one at once).
class NetworkView : public Component {
 public:
  // Scene objects get a fixed id (1 .. 99999) from their scene builder and belong to the master
  // client; spawned objects get one from the relay's range of their owner.
  int view_id = 0;
  // The owner sends this object's transform 20 times a second; copies move smoothly between updates.
  bool sync_transform = false;

  int owner_actor() const;
  // True when this device owns the object (always true offline and outside a room).
  bool is_mine() const;

  // Registers `method` of `self` under `name`. The registration ends with `self`.
  template <class C, class... A>
  void register_rpc(std::string name, C* self, void (C::*method)(A...)) {
    Ref<Component> owner = self->template ref<Component>();
    handlers_[std::move(name)] =
        Handler{owner, [self, method](const RpcArgs& args) {
                  return call_with(
                      args, [&](auto&&... a) { (self->*method)(std::forward<decltype(a)>(a)...); },
                      std::index_sequence_for<A...>{}, static_cast<std::tuple<A...>*>(nullptr));
                }};
  }

  // Sends `method` with `args` to `target`. Integers go as 32-bit integers, floats (and doubles)
  // as floats, texts as texts.
  template <class... A>
  void rpc(const std::string& method, RpcTarget target, A&&... args) {
    send_rpc(method, target, RpcArgs{to_arg(std::forward<A>(args))...});
  }
  void send_rpc(const std::string& method, RpcTarget target, RpcArgs args);

  // Runs a received RPC. An unknown method or arguments of the wrong number or types are logged at
  // error level and dropped.
  void dispatch(int sender_actor, const std::string& method, const RpcArgs& args);
  bool has_rpc(const std::string& method) const;

  void awake() override;
  void on_destroy() override;

  // Set by the network service.
  void set_owner_actor(int actor) { owner_actor_ = actor; }
  bool is_scene_view() const { return view_id > 0 && view_id < kFirstSpawnedViewId; }
  static constexpr int kFirstSpawnedViewId = 100000;  // actor N spawns ids N * 100000 + k
  int last_sender() const { return last_sender_; }    // actor of the RPC being run, 0 outside one
  // The RPC being run comes from this object's owner: its owner's device sent it, or this device
  // owns the object and called it itself (outside an RPC too).
  bool from_owner() const;

  // The same two answers for a component's object, asked of the view on it; `without_view` is the
  // answer for an object that has none (true where a game plays local-only objects as its own).
  static bool is_mine(const GameObject& object, bool without_view);
  static bool from_owner(const GameObject& object, bool without_view);

 private:
  struct Handler {
    Ref<Component> owner;
    std::function<bool(const RpcArgs&)> call;
  };

  template <class T>
  static RpcArg to_arg(T&& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
      return std::int32_t{v ? 1 : 0};
    } else if constexpr (std::is_integral_v<D>) {
      return static_cast<std::int32_t>(v);
    } else if constexpr (std::is_floating_point_v<D>) {
      return static_cast<float>(v);
    } else {
      return std::string(std::forward<T>(v));
    }
  }

  template <class P>
  static bool arg_matches(const RpcArg& a) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, std::string>) {
      return std::holds_alternative<std::string>(a);
    } else if constexpr (std::is_floating_point_v<D>) {
      return std::holds_alternative<float>(a);
    } else {
      static_assert(std::is_integral_v<D>, "RPC parameters are integers, floats or texts");
      return std::holds_alternative<std::int32_t>(a);
    }
  }
  template <class P>
  static std::decay_t<P> arg_value(const RpcArg& a) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, std::string>) {
      return std::get<std::string>(a);
    } else if constexpr (std::is_floating_point_v<D>) {
      return static_cast<D>(std::get<float>(a));
    } else {
      return static_cast<D>(std::get<std::int32_t>(a));
    }
  }
  template <class F, std::size_t... I, class... A>
  static bool call_with(const RpcArgs& args, F&& f, std::index_sequence<I...>, std::tuple<A...>*) {
    if (args.size() != sizeof...(A)) return false;
    if (!(arg_matches<A>(args[I]) && ...)) return false;
    f(arg_value<A>(args[I])...);
    return true;
  }

  NetworkService* service() const;

  std::map<std::string, Handler> handlers_;
  int owner_actor_ = 0;
  int last_sender_ = 0;
};

}  // namespace qb::platform
