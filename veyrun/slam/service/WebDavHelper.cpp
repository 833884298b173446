/*
 * Settles which address and account a scanner's file service is reached with, and builds a DClient
 * from them. The constructor fixes the host, then the user, then the client, and the client is not
 * rebuilt if the current scanner changes later. sdcard needs neither a scanner source nor a
 * helper, just a host.
 */
#include "slam/service/WebDavHelper.h"

#include "slam/service/SlamAddress.h"

namespace veyrun {
namespace {

// A set, non-empty API address wins; otherwise the generation picks the default. With the default
// settings, a second-generation scanner whose API address is empty gives 10.201.126.1.
QString addressOf(const WebDavHelper::ScannerSource& scanners,
                  const WebDavHelper::Settings& settings) {
  const auto current = scanners.currentScanner();
  if (!current) return {};
  if (current->apiAddress && !current->apiAddress->isEmpty()) return *current->apiAddress;
  return current->secondGeneration ? settings.secondGenerationHost : settings.firstGenerationHost;
}

}  // namespace

WebDavHelper::WebDavHelper(const ScannerSource& scanners, Options options, Settings settings)
    : settings(std::move(settings)) {
  // The parameter settings hides the member and has been moved from, so the body must read
  // this->settings. A given ip wins even when it is empty.
  host = options.ip ? *options.ip : addressOf(scanners, this->settings);
  // An address given in brackets is kept bare; brackets belong only in the URL.
  if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
  user = options.username.value_or(this->settings.defaultAccount.username);
  // Comes last because baseUrl() reads host, which must already be bare.
  davClient = std::make_unique<DClient>(
      baseUrl(), user, options.password.value_or(this->settings.defaultAccount.password),
      this->settings.dav);
}

WebDavSettings WebDavSettings::fromPreferences(const Preferences& preferences) {
  WebDavSettings settings;
  settings.defaultAccount = {defaultUserPreference.read(preferences),
                             defaultPasswordPreference.read(preferences)};
  settings.calibrationAccount = {calibrationUserPreference.read(preferences),
                                 calibrationPasswordPreference.read(preferences)};
  settings.dav.maxAnswerBytes = DavSettings::maxAnswerPreference.read(preferences);
  return settings;
}

QString WebDavHelper::originOf(const QString& host, int port) {
  return SlamAddress::origin(host, port) + '/';
}

QString WebDavHelper::baseUrl() const {
  return originOf(host, settings.port);
}

// The host is passed on as given, without the constructor's bracket removal.
std::unique_ptr<DClient> WebDavHelper::sdcard(const QString& host, const Settings& settings) {
  return std::make_unique<DClient>(originOf(host, settings.port), settings.defaultAccount.username,
                                   settings.defaultAccount.password, settings.dav);
}

}  // namespace veyrun
