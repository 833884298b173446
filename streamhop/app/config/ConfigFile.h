#pragma once

#include <QString>

#include "app/config/Config.h"
#include "app/config/Deployment.h"
#include "app/model/common/Result.h"

namespace streamhop {

inline constexpr const char* defaultConfigPath = "./config.yaml";

// Reads "config.yaml" at path into a fresh Config (unknown keys ignored, missing keys
// empty or 0), then applies the deployment's fixed settings. An empty path, an unreadable
// file, text that is not YAML or a value of the wrong type gives an error naming the key
// and line, and no configuration.
[[nodiscard]] Result<Config> InitConfig(const QString& path, const Deployment& fixed);

// Writes the "server" and "relay" sections of config to path, owner-only, through a hidden
// temporary file beside it renamed over the old one: a failed or killed save leaves the old
// file whole.
[[nodiscard]] Result<void> SaveConfig(const Config& config, const QString& path);

// Removes the temporary files that killed saves left beside path (they hold the link secret);
// the number removed. Run first at every start.
int RemoveConfigLeftovers(const QString& path);

}  // namespace streamhop
