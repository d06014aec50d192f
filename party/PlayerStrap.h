#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class Text;
}

namespace qb::party {

// One row of the party lobby's member list.
class PlayerStrap : public platform::Component {
 public:
  platform::Ref<platform::Text> PlayerName;
};

}  // namespace qb::party
