/*
 * Hands an invite code to the device's share service and opens the app's store page. The code
 * travels through the body field: it is stored first, and the routine reads it after waiting for
 * the end of the frame.
 */
#include "shell/ShareAndRate.h"

#include "platform/engine/Device.h"
#include "platform/share/ShareService.h"

namespace qb::shell {

void ShareAndRate::awake() { register_instance(this); }

void ShareAndRate::ShareInviteCode(const std::string& invitecode) {
  body = invitecode;
  ShareAndroidText();
}

void ShareAndRate::ShareAndroidText() { start_routine("ShareAndroidText", share_routine()); }

platform::Routine ShareAndRate::share_routine() {
  co_await platform::end_of_frame();
  // A device with no share service ends the routine here, and nothing is shared.
  if (auto* s = device().subsystem<platform::ShareService>()) {
    s->share_text({subject, body, "Share Via"});
  }
}

void ShareAndRate::RateUs() { device().open_url("market://details?id=" + device().store_id()); }

}  // namespace qb::shell
