/*
 * Gives bots their chance and timing helpers, all drawn from the device's generator. attach() has
 * to come first, because they reach the device through its pointer.
 */
#include "party/Bot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Device.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"

namespace qb::party {

void Bot::attach(platform::Device& device, BotInput& hands) {
  device_ = &device;
  hands_ = &hands;
}

platform::Scene* Bot::scene() const {
  return device_->scene();
}

platform::Random& Bot::random() const {
  return device_->random();
}

float Bot::reaction() const {
  return random().range(tuning.reaction_min, tuning.reaction_max);
}

bool Bot::mistake() const {
  // A rate of 0 returns before drawing, so it uses up no random number.
  return tuning.error_rate > 0.0f && random().value() < tuning.error_rate;
}

float Bot::normal(float mean, float spread) const {
  constexpr float kTwoPi = 6.2831853f;
  // The floor keeps the logarithm finite and limits results to about 5.3 spreads from the mean.
  const float u1 = std::max(random().value(), 1e-6f);
  const float u2 = random().value();
  return mean + spread * std::sqrt(-2.0f * std::log(u1)) * std::cos(kTwoPi * u2);
}

platform::GameObject& add_bot_seat(platform::Scene& scene, std::function<std::unique_ptr<Bot>()> make) {
  platform::GameObject& o = scene.create_object("BotSeat");
  o.add_component<BotSeat>().make = std::move(make);
  return o;
}

}  // namespace qb::party
