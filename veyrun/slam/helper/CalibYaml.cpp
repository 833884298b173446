/*
 * Parses a calibration file with yaml-cpp and picks out its version and serial numbers. Structural
 * faults return their own error codes, while exceptions of the parser become notYaml.
 */
#include "slam/helper/CalibYaml.h"

#include <charconv>
#include <string>

#include <yaml-cpp/yaml.h>

namespace veyrun {
namespace {

// A plain (unquoted) scalar that is a decimal whole number.
std::optional<qint64> wholeNumberOf(const YAML::Node& node) {
  // yaml-cpp tags a quoted scalar "!", so 12 is read and "12" is not.
  if (!node.IsScalar() || node.Tag() == "!") return std::nullopt;
  std::string text = node.Scalar();
  // from_chars takes a minus sign but no plus, so "+7" is cut to "7".
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  qint64 value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the dot of "1.5"; comparing `end` catches such leftovers, and `error` an
  // overflow.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

QString scalarText(const YAML::Node& node) {
  if (!node.IsScalar()) return {};
  return QString::fromStdString(node.Scalar());
}

}  // namespace

Result<CalibFileFacts, CalibYamlError> readCalibYaml(const QByteArray& bytes) {
  try {
    const YAML::Node root = YAML::Load(bytes.toStdString());
    // Empty input loads as a null node and is refused here.
    if (!root.IsMap()) return failure(CalibYamlError::notYaml, QStringLiteral("no mapping"));
    CalibFileFacts facts;
    if (const YAML::Node version = root["version"]; version) {
      const auto number = wholeNumberOf(version);
      if (!number) {
        return failure(CalibYamlError::badVersion, QStringLiteral("version is no whole number"));
      }
      facts.version = *number;
    }
    const YAML::Node parameters = root["parameters"];
    const YAML::Node hardware =
        parameters && parameters.IsMap() ? parameters["hardware"] : YAML::Node();
    if (!hardware || !hardware.IsMap()) {
      return failure(CalibYamlError::noHardware, QStringLiteral("no parameters.hardware"));
    }
    for (const char* key : {"pellar-sn", "sn", "device_sn"}) {
      if (const YAML::Node serial = hardware[key]; serial) {
        facts.serial = scalarText(serial);
        // The first key present decides, even if its value is no scalar and leaves the serial
        // empty.
        break;
      }
    }
    if (const YAML::Node sn = hardware["sn"]; sn) facts.hardwareSn = scalarText(sn);
    return facts;
  } catch (const YAML::Exception& e) {
    return failure(CalibYamlError::notYaml, QString::fromUtf8(e.what()));
  }
}

}  // namespace veyrun
