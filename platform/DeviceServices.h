#pragma once
// The standard set of services a device runs with, in frame-hook order, shared by the app and the
// test harness so that both run the same engine.
#include <string>

#include "platform/net/NetworkService.h"

namespace qb::platform {

class Device;

struct ServiceOptions {
  NetworkService::TransportFactory transport_factory;  // how the device reaches the relay
  NetworkSettings network;
  std::string ads_consent_file;  // empty: consent kept in memory only
};

void install_services(Device& device, const ServiceOptions& options);

}  // namespace qb::platform
