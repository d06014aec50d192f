#pragma once
#include "platform/engine/Component.h"

namespace qb::games::racer {

// Marks the finish-line trigger; a car that reaches it with every checkpoint passed scores a lap.
class FinishLine_Racer : public platform::Component {};

}  // namespace qb::games::racer
