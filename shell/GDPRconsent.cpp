/*
 * Keeps the advert service uninitialised until the consent question is answered: start opens the
 * panel or goes straight to the banner, and both answers are recorded before the service is
 * initialised.
 */
#include "shell/GDPRconsent.h"

#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"

namespace qb::shell {

namespace {
void set_shown(const platform::Ref<platform::GameObject>& p, bool on) {
  if (auto* o = p.get()) o->set_active(on);
}
}  // namespace

void GDPRconsent::start() {
  auto* ads = device().subsystem<platform::AdService>();
  if (!ads) return;
  if (!ads->consent_set()) {
    set_shown(GDPRPanel, true);
    return;
  }
  ads->initialize();
  set_shown(GDPRPanel, false);
  ads->show_banner();
}

void GDPRconsent::Accept() {
  auto* ads = device().subsystem<platform::AdService>();
  if (ads) {
    ads->set_consent(true);
    ads->initialize();
  }
  // Outside the check on the service, so the panel closes even when there is none.
  set_shown(GDPRPanel, false);
  if (ads) ads->show_banner();
}

void GDPRconsent::Decline() {
  if (auto* ads = device().subsystem<platform::AdService>()) {
    ads->set_consent(false);
    ads->initialize();
  }
  set_shown(GDPRPanel, false);
}

void GDPRconsent::ShowPrivacyPolicy() { device().open_url(PrivacyPolicyLink); }

}  // namespace qb::shell
