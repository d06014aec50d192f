#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace qb::shell {

// Asks once for consent to personalised adverts; later starts initialise the advertising service.
class GDPRconsent : public platform::Component {
 public:
  platform::Ref<platform::GameObject> GDPRPanel;
  std::string PrivacyPolicyLink;

  void start() override;
  void Accept();
  void Decline();
  void ShowPrivacyPolicy();
};

}  // namespace qb::shell
