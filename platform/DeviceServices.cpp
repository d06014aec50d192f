#include "platform/DeviceServices.h"

#include "platform/ads/AdService.h"
#include "platform/engine/Device.h"
#include "platform/share/ShareService.h"

namespace qb::platform {

void install_services(Device& device, const ServiceOptions& options) {
  device.add_subsystem<NetworkService>(device, options.transport_factory, options.network);
  auto& ads = device.add_subsystem<AdService>(device.log(), options.ads_consent_file);
  ads.set_time_source(&device.time().time);
  device.add_subsystem<ShareService>(device.log());
}

}  // namespace qb::platform
