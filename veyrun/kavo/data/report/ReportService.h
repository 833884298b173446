#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QLocale>

#include "app/ConnectivityChanges.h"
#include "app/GlobalConfig.h"
#include "app/Preferences.h"
#include "kavo/KavoSeams.h"
#include "orvel_aiot/AiotClient.h"

namespace kavo {

struct ReportServiceDeps {
  // The box "kavo_report": receiver serial number to attribute text.
  veyrun::Preferences& box;
  veyrun::ConnectivityChanges& connectivity;
  veyrun::ServiceHosts hosts;
  QLocale platformLocale;
  std::chrono::milliseconds transferTimeout;
};

// Sends the cached receiver reports to the device cloud on every connectivity change and
// removes the ones the cloud accepts. UI thread only.
class ReportService final : public DeviceReports {
 public:
  explicit ReportService(ReportServiceDeps deps);
  ~ReportService() override;
  ReportService(const ReportService&) = delete;
  ReportService& operator=(const ReportService&) = delete;

  // Makes the run's device-cloud client (test base when `isTest`) and starts listening; sends
  // nothing by itself. Later calls do nothing.
  void init(bool isTest) override;

  // The run's client, once init has made it.
  [[nodiscard]] orvel_aiot::AiotClient* aiotClient() const { return client.get(); }

 private:
  void reportCache();
  static QCoro::Task<> reportOne(std::weak_ptr<ReportService*> self, QString key);

  ReportServiceDeps deps;
  std::unique_ptr<orvel_aiot::AiotClient> client;
  veyrun::Subscription listening;
  std::shared_ptr<ReportService*> alive = std::make_shared<ReportService*>(this);
};

}  // namespace kavo
