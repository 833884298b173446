#pragma once

#include <QString>

#include <yaml-cpp/yaml.h>

#include "app/model/common/Result.h"

namespace streamhop {

// Reads and parses one YAML file; yaml-cpp's exceptions end here.
[[nodiscard]] Result<YAML::Node> loadYamlFile(const QString& path);

}  // namespace streamhop
