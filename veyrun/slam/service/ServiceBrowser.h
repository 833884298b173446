#pragma once

#include <QObject>
#include <QString>

#include "slam/service/DiscoveredService.h"
#include "utils/Result.h"

namespace veyrun {

enum class BrowseError {
  DaemonUnavailable,  // no DNS-SD daemon to talk to
  BrowseFailed,       // the daemon refused the browse
};

// Browses one DNS-SD service type on the local network. Every service found is
// resolved to its name, port and TXT entries before it is reported; a lost
// service is reported with what was known of it. UI thread only.
class ServiceBrowser : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Starts browsing `type` (for example "_slam._tcp") in the local domain,
  // stopping a running browse first. Services already present are found anew.
  [[nodiscard]] virtual Result<void, BrowseError> browse(const QString& type) = 0;
  // Ends the browse; nothing is reported until the next `browse`.
  virtual void stop() = 0;

 signals:
  void serviceFound(const veyrun::DiscoveredService& service);
  void serviceLost(const veyrun::DiscoveredService& service);
};

}  // namespace veyrun
