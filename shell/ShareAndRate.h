#pragma once
#include <string>

#include "platform/engine/Component.h"

namespace qb::shell {

// Shares the party code through the share service and opens the store page.
class ShareAndRate : public platform::Component {
 public:
  std::string subject = "Quillbox Invite Code:";
  std::string body;

  void awake() override;

  void ShareInviteCode(const std::string& invitecode);
  void ShareAndroidText();
  void RateUs();
  void OniOSTextSharingClick() {}

 private:
  platform::Routine share_routine();
};

}  // namespace qb::shell
