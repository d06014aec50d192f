#include "platform/DeviceServices.h"

#include "platform/ads/AdService.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingSoundOutput.h"
#include "platform/engine/Device.h"
#include "platform/input/Input.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics3d/Physics3D.h"
#include "platform/ui/UiSystem.h"
#include "platform/share/ShareService.h"
#include "platform/tween/Tweens.h"

namespace qb::platform {

namespace {
// Keeps the standard wiring between services (tap queries for the input model) alive as long as
// the device.
class ServiceLinks : public Subsystem {
 public:
  std::vector<Registration> registrations;
};
}  // namespace

void install_services(Device& device, const ServiceOptions& options) {
  // Frame hooks run in this order: input first, the UI takes the pointer before world taps.
  device.add_subsystem<Input>();
  device.add_subsystem<UiSystem>(device);
  device.add_subsystem<NetworkService>(device, options.transport_factory, options.network);
  auto& physics2d = device.add_subsystem<Physics2D>(device);
  auto& physics3d = device.add_subsystem<Physics3D>(device);
  device.add_subsystem<Tweens>();
  std::unique_ptr<SoundOutput> sound =
      options.sound_output ? options.sound_output(device) : std::make_unique<RecordingSoundOutput>(device);
  device.add_subsystem<AudioSystem>(device, std::move(sound));
  auto& ads = device.add_subsystem<AdService>(device.log(), options.ads_consent_file);
  ads.set_time_source(&device.time().time);
  device.add_subsystem<ShareService>(device.log());

  // A pointer that goes down outside the UI taps the 2D object under it, else the 3D one.
  auto& links = device.add_subsystem<ServiceLinks>();
  Input& input = *device.subsystem<Input>();
  links.registrations.push_back(input.add_tap_resolver(
      [&physics2d](Vec2 screen) { return physics2d.object_at_screen_point(screen); }));
  links.registrations.push_back(input.add_tap_resolver(
      [&physics3d](Vec2 screen) { return physics3d.object_at_screen_point(screen); }));
}

}  // namespace qb::platform
