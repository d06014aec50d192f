#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace qb::platform {
class GameObject;
}

namespace qb::games::score_it {

// The ball's little animations, started by trigger name: "disappear" shrinks and fades the ball's
// picture away in 0.2 s. Unknown triggers are ignored.
class BallAnimator : public platform::Component {
 public:
  static constexpr float kDisappearSeconds = 0.2f;

  platform::Ref<platform::GameObject> picture;

  BallAnimator();
  void SetTrigger(std::string_view name);
  // Triggers set so far, oldest first (tests and diagnostics).
  const std::vector<std::string>& fired() const { return fired_; }

 private:
  void disappear();
  std::map<std::string, std::function<void()>, std::less<>> triggers_;
  std::vector<std::string> fired_;
};

}  // namespace qb::games::score_it
