#include "games/balloon_pop/DestroyBalloon.h"

#include "games/balloon_pop/Balloon.h"
#include "games/balloon_pop/GamePlay.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkService.h"

namespace qb::games::balloon_pop {

void DestroyBalloon::on_trigger_enter(const platform::Collision& other) {
  platform::GameObject* o = other.other.get();
  if (!o || !o->get_component<Balloon>()) return;
  const GamePlay* g = instance<GamePlay>();
  if (g && g->IsMP) {
    // The master client owns every balloon; its networked destroy removes the other copy too.
    auto* net = device().subsystem<platform::NetworkService>();
    if (net && net->is_master_client()) net->destroy(*o);
    return;
  }
  // It stays in the list as a dead entry, which the computer opponent's pick skips.
  device().destroy(*o);
}

}  // namespace qb::games::balloon_pop
