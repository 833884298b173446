#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "app/TextPreference.h"
#include "common/webdav/DClient.h"

namespace veyrun {

class Preferences;

// What the helper needs to know of the app's current scanner.
struct WebDavScanner {
  bool secondGeneration = false;
  // The address of the scanner's API client, when one was set.
  std::optional<QString> apiAddress;
};
// The current scanner of the repository of known scanners, or none.
class WebDavScannerSource {
 public:
  virtual ~WebDavScannerSource() = default;
  [[nodiscard]] virtual std::optional<WebDavScanner> currentScanner() const = 0;
};

struct WebDavAccount {
  QString username;
  QString password;
};
// The file service's settings with their defaults. The accounts are the scanners' built-in
// ones; an installation may change them in the preferences declared here.
struct WebDavSettings {
  static constexpr TextPreference defaultUserPreference{"WebDav.defaultAccount.username", "quibex"};
  static constexpr TextPreference defaultPasswordPreference{"WebDav.defaultAccount.password",
                                                            "quibex"};
  static constexpr TextPreference calibrationUserPreference{"WebDav.calibrationAccount.username",
                                                            "brumqelt4"};
  static constexpr TextPreference calibrationPasswordPreference{
      "WebDav.calibrationAccount.password", "brumqelt4"};

  int port = 8080;
  QString firstGenerationHost = QStringLiteral("192.168.10.1");
  QString secondGenerationHost = QStringLiteral("10.201.126.1");
  // Projects, firmware, test shots, orientation and control-point files.
  WebDavAccount defaultAccount{defaultUserPreference.defaultText(),
                               defaultPasswordPreference.defaultText()};
  // The calibration file.
  WebDavAccount calibrationAccount{calibrationUserPreference.defaultText(),
                                   calibrationPasswordPreference.defaultText()};
  DavSettings dav;

  // The defaults above with the accounts and the answer limit of the preferences: what the
  // app builds its helpers with.
  [[nodiscard]] static WebDavSettings fromPreferences(const Preferences& preferences);
};
// All optional: without `ip` the current scanner's address is used; a user
// name or password not given is the default account's.
struct WebDavOptions {
  std::optional<QString> ip;
  std::optional<QString> username;
  std::optional<QString> password;
};

// The client of one scanner's file service (WebDAV on plain HTTP): it knows
// the address, the port and the two accounts, and builds a DClient. Made for
// one use and dropped with it; construction sends nothing.
class WebDavHelper {
 public:
  using CurrentScanner = WebDavScanner;
  using ScannerSource = WebDavScannerSource;
  using Account = WebDavAccount;
  using Settings = WebDavSettings;
  using Options = WebDavOptions;

  // The app passes WebDavSettings::fromPreferences of its preferences as `settings`.
  WebDavHelper(const ScannerSource& scanners, Options options = {}, Settings settings = {});

  // The scanner's address, bare (an IPv6 address without brackets); "" when
  // there is no current scanner, and then every operation fails at once.
  [[nodiscard]] const QString& ip() const { return host; }
  [[nodiscard]] int port() const { return settings.port; }
  [[nodiscard]] const QString& username() const { return user; }
  // "http://" + address + ":" + port + "/", an IPv6 address in brackets.
  [[nodiscard]] QString baseUrl() const;
  // Owned by the helper; callers use it while they hold the helper.
  [[nodiscard]] DClient& client() { return *davClient; }

  // A client for a given host with the default account.
  [[nodiscard]] static std::unique_ptr<DClient> sdcard(const QString& host,
                                                       const Settings& settings = {});

 private:
  [[nodiscard]] static QString originOf(const QString& host, int port);

  Settings settings;
  QString host;
  QString user;
  std::unique_ptr<DClient> davClient;
};

}  // namespace veyrun
