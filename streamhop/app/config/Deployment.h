#pragma once

#include <vector>

#include <QString>

#include "app/config/Config.h"
#include "app/model/common/Result.h"

namespace streamhop {

// Settings of one installation, read from a file beside the program and never from
// "config.yaml": the broker, the ICE servers with their credentials, web mode's listen
// addresses and the relay's waits.
struct Deployment {
  streamhop::System System;
  streamhop::Mqtt Mqtt;
  std::vector<ICEServer> ICEServers;
};

// The environment variable that points the relay at another deployment file (tests do).
inline constexpr const char* deploymentPathVariable = "STREAMHOP_DEPLOYMENT";

// The deployment file: $STREAMHOP_DEPLOYMENT, else "streamhop.deploy.yaml" in programDir.
[[nodiscard]] QString deploymentPath(const QString& programDir);

// Reads the file; a missing listen address or wait takes the built-in value, a missing
// broker or ICE server list is an error (an empty list gathers host candidates only).
[[nodiscard]] Result<Deployment> LoadDeployment(const QString& path);

}  // namespace streamhop
