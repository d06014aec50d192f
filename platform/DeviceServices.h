#pragma once
// The standard set of services a device runs with, in frame-hook order, shared by the app and the
// test harness so that both run the same engine.
#include <functional>
#include <memory>
#include <string>

#include "platform/net/NetworkService.h"

namespace qb::platform {

class Device;
class SoundOutput;

struct ServiceOptions {
  NetworkService::TransportFactory transport_factory;  // how the device reaches the relay
  NetworkSettings network;
  std::string ads_consent_file;  // empty: consent kept in memory only
  // Where sound goes; empty: a silent output that records what was played (tests, headless).
  std::function<std::unique_ptr<SoundOutput>(Device&)> sound_output;
};

void install_services(Device& device, const ServiceOptions& options);

}  // namespace qb::platform
