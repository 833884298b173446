/*
 * Wraps a node that is a mapping, null or absent and reads typed values from it. section goes back
 * through of and lengthens the key path, so where can name a nested setting in full, such as
 * "relay.videoLocalPort". A missing or null key counts as success and leaves the caller's variable
 * as it was, which is how defaults survive.
 */
#include "app/config/YamlSection.h"

#include <charconv>
#include <string>

namespace streamhop {

YamlSection::YamlSection(YAML::Node node, QString file, QString path)
    : map(std::move(node)), file(std::move(file)), path(std::move(path)) {}

Result<YamlSection> YamlSection::of(const YAML::Node& node, QString file, QString path) {
  // IsDefined has to be asked first here and in the readers: yaml-cpp throws when asked for the
  // type of a key that was not found.
  if (node.IsDefined() && !node.IsNull() && !node.IsMap()) {
    const QString name = path.isEmpty() ? QStringLiteral("the document") : path;
    return failure(QStringLiteral("%1: %2 (line %3) must be a mapping")
                       .arg(file, name)
                       .arg(node.Mark().line + 1));
  }
  return YamlSection(node, std::move(file), std::move(path));
}

YAML::Node YamlSection::node(const char* key) const {
  // In an absent or empty section each key is simply undefined, so the readers need no case of
  // their own for it.
  if (!map.IsDefined() || !map.IsMap()) return YAML::Node(YAML::NodeType::Undefined);
  // Indexing a const node never inserts the key.
  const YAML::Node& constMap = map;
  return constMap[key];
}

QString YamlSection::where(const char* key, const YAML::Node& node) const {
  const QString name =
      path.isEmpty() ? QString::fromUtf8(key) : path + '.' + QString::fromUtf8(key);
  // An absent key has no place in the file to point at.
  if (!node.IsDefined()) return QStringLiteral("%1: %2").arg(file, name);
  return QStringLiteral("%1: %2 (line %3)").arg(file, name).arg(node.Mark().line + 1);
}

Result<void> YamlSection::readText(const char* key, QString& value) const {
  const YAML::Node item = node(key);
  if (!item.IsDefined() || item.IsNull()) return {};
  if (!item.IsScalar()) return failure(where(key, item) + QStringLiteral(" must be a text"));
  // The scalar is taken as written: an unquoted 0123 stays "0123".
  value = QString::fromStdString(item.Scalar());
  return {};
}

Result<void> YamlSection::readInt(const char* key, int& value, int min, int max) const {
  const YAML::Node item = node(key);
  if (!item.IsDefined() || item.IsNull()) return {};
  // A list or mapping becomes empty text here and fails below as not an integer.
  const std::string text = item.IsScalar() ? item.Scalar() : std::string();
  int parsed = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars does not accept a leading plus sign.
  if (!text.empty() && *begin == '+') ++begin;
  const auto [stop, ec] = std::from_chars(begin, end, parsed);
  // The whole text must be used up, so "80x" and "80.5" fail; a number too large for int fails
  // through ec with the same message.
  if (text.empty() || ec != std::errc() || stop != end) {
    return failure(where(key, item) + QStringLiteral(" must be an integer"));
  }
  if (parsed < min || parsed > max) {
    return failure(where(key, item) + QStringLiteral(" must lie in %1-%2").arg(min).arg(max));
  }
  value = parsed;
  return {};
}

Result<YamlSection> YamlSection::section(const char* key) const {
  const QString name =
      path.isEmpty() ? QString::fromUtf8(key) : path + '.' + QString::fromUtf8(key);
  return of(node(key), file, name);
}

}  // namespace streamhop
