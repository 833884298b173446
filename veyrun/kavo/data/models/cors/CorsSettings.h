#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "utils/Result.h"

namespace kavo {

enum class MountPointInputMode { auto_, manual };

enum class CorsDecodeError { invalid };

// The last CORS choice: server label, how the mount point was entered, and the mount point.
struct CorsSettings {
  QString server;
  MountPointInputMode mountPointMode = MountPointInputMode::auto_;
  QString mountPointName;

  // {"server", "mountPointMode", "mountPointName"} in that order.
  [[nodiscard]] QByteArray toJsonText() const;
  // Needs "server" and "mountPointName" texts and a mode of "auto" or "manual".
  [[nodiscard]] static veyrun::Result<CorsSettings, CorsDecodeError> fromJsonText(
      const QByteArray& text);
  bool operator==(const CorsSettings&) const = default;
};

// A caster account as earlier versions kept it in the secure store, under the caster host:
// {"username": text, "password": text, absent or null}.
struct JsonAccount {
  QString username;
  std::optional<QString> password;

  [[nodiscard]] static veyrun::Result<JsonAccount, CorsDecodeError> fromJsonText(
      const QByteArray& text);
  // For diagnostics: names the user only.
  [[nodiscard]] QString toString() const;
};

}  // namespace kavo
