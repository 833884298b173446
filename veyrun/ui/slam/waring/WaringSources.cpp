#include "ui/slam/waring/WaringSources.h"

#include <QtGlobal>

namespace veyrun {
namespace {

std::unique_ptr<WaringSources>& installedSources() {
  static std::unique_ptr<WaringSources> sources;
  return sources;
}

}  // namespace

WaringSources::WaringSources(TimerSource& timers, SlamDeviceWaring::CurrentDevice currentDevice,
                             RtkOdometryWaring::PositionRead position, RtkReceiverFeed* receiver)
    : deviceWaring(timers, std::move(currentDevice)),
      odometryWaring(timers, std::move(position), receiver) {}

WaringSources& WaringSources::instance() {
  auto& sources = installedSources();
  if (!sources) qFatal("WaringSources::instance() before install");
  return *sources;
}

bool WaringSources::isInstalled() {
  return installedSources() != nullptr;
}

void WaringSources::install(std::unique_ptr<WaringSources> sources) {
  installedSources() = std::move(sources);
}

void WaringSources::resetForTests() {
  installedSources().reset();
}

}  // namespace veyrun
