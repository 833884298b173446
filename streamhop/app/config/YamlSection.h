#pragma once

#include <QString>

#include <yaml-cpp/yaml.h>

#include "app/model/common/Result.h"

namespace streamhop {

// Strict typed reads of one YAML mapping; errors name the file, the key path and the line.
class YamlSection {
 public:
  // node must be a mapping or null (an absent or empty section); anything else is an error.
  [[nodiscard]] static Result<YamlSection> of(const YAML::Node& node, QString file, QString path);

  // A missing or null key leaves the current value.
  [[nodiscard]] Result<void> readText(const char* key, QString& value) const;
  [[nodiscard]] Result<void> readInt(const char* key, int& value, int min, int max) const;
  [[nodiscard]] Result<YamlSection> section(const char* key) const;
  [[nodiscard]] YAML::Node node(const char* key) const;
  [[nodiscard]] QString where(const char* key, const YAML::Node& node) const;

 private:
  YamlSection(YAML::Node node, QString file, QString path);

  YAML::Node map;
  QString file;
  QString path;
};

}  // namespace streamhop
