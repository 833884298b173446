#pragma once

#include <optional>

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include "slam/service/SlamHttpSettings.h"

namespace veyrun::test {

// Fails every request whose host is not a loopback address, so that a default
// scanner address left in place never leaves the machine.
inline std::optional<QString> loopbackOnly(const QUrl& url) {
  const QHostAddress host(url.host());
  if (host.isNull() || !host.isLoopback()) {
    ADD_FAILURE() << "request to a non-loopback host: " << url.host().toStdString();
    return QStringLiteral("test refused non-loopback host ") + url.host();
  }
  return std::nullopt;
}

// Short time-outs for tests; the defaults are checked once on their own.
inline SlamHttpSettings testHttpSettings() {
  SlamHttpSettings settings;
  // Emulator and client share the test's thread: leave room for a loaded machine.
  settings.connectTimeout = std::chrono::milliseconds(1500);
  settings.rootConnectTimeout = std::chrono::milliseconds(500);
  settings.formatStorageTimeout = std::chrono::milliseconds(2500);
  settings.inactivityTimeout = std::chrono::milliseconds(1200);
  settings.requestCheck = loopbackOnly;
  return settings;
}

}  // namespace veyrun::test
