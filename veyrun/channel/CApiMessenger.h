#pragma once

#include <map>
#include <memory>
#include <string>

#include "channel/BinaryMessenger.h"
#include "channel/PluginApi.h"

namespace veyrun {

// A plug-in's messenger: installs handlers with the host through the C
// interface and keeps them alive until they are removed.
class CApiMessenger : public BinaryMessenger {
 public:
  CApiMessenger(const VeyrunHostApi& api, VeyrunMessenger* messenger)
      : api(api), messenger(messenger) {}
  ~CApiMessenger() override { removeAll(); }
  CApiMessenger(const CApiMessenger&) = delete;
  CApiMessenger& operator=(const CApiMessenger&) = delete;

  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;
  // Removes every handler installed through this messenger from the host.
  void removeAll();

 private:
  static void deliver(const std::uint8_t* message, std::size_t messageSize,
                      VeyrunResponse* response, void* userData);

  struct Installed {
    const VeyrunHostApi* api;
    BinaryMessageHandler handler;
  };

  const VeyrunHostApi& api;
  VeyrunMessenger* messenger;
  std::map<std::string, std::unique_ptr<Installed>> handlers;
};

}  // namespace veyrun
