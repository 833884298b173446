#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QList>

#include "kavo/rtk/core/model/BaseInfo.h"
#include "kavo/rtk/core/model/NmeaRecords.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/rtk/core/status/ApnDatabase.h"
#include "kavo/rtk/core/status/GnssStatus.h"
#include "kavo/rtk/core/status/NetworkState.h"
#include "utils/Observable.h"

namespace kavo {

// The receiver's work mode, from the mode of its error report.
enum class WorkMode { changing, mobile, static_ };

// Which part of the status the last update changed.
enum class RtkStatusPart { GnssStatus, ErrorInfo, GSV, NetworkState };

// The merged state of one receiver, built from its decoded records. Every update that changes
// it publishes this same object again, on a later turn of the event loop; listeners read it
// when told. UI thread only.
class RtkStatus {
 public:
  // `database` answers the APN checks and must outlive the status.
  explicit RtkStatus(ApnDatabase& database);
  RtkStatus(const RtkStatus&) = delete;
  RtkStatus& operator=(const RtkStatus&) = delete;

  [[nodiscard]] veyrun::Subscription listen(std::function<void(const RtkStatus&)> onStatus);
  // Applies one record; records the status does not use change nothing and publish nothing.
  void updateStatusFromInfo(const InfoPtr& info);

  [[nodiscard]] const GnssStatus& gnss() const { return gnssStatus; }
  [[nodiscard]] const ErrorInfo& errorInfo() const { return lastError; }
  [[nodiscard]] WorkMode workMode() const { return mode; }
  [[nodiscard]] const NetworkState& network() const { return networkState; }
  [[nodiscard]] const std::map<SatellitePositioningSystem, QList<Satellite>>& satelliteInfo()
      const {
    return satellites;
  }
  [[nodiscard]] std::optional<RtkStatusPart> lastUpdated() const { return changed; }

 private:
  // False when the record is of a type the status does not use.
  bool apply(const BaseInfo& info);
  void updateNetwork(const ErrorInfo& info);
  void updateSatellites(const GSV& gsv);
  void scheduleApnCheck();
  static QCoro::Task<> runApnCheck(std::weak_ptr<RtkStatus*> self, ApnInfo apn, MccMnc mccMnc,
                                   ApnDatabase* database);

  ApnDatabase& database;
  GnssStatus gnssStatus;
  ErrorInfo lastError;
  WorkMode mode = WorkMode::changing;
  NetworkState networkState;
  std::map<SatellitePositioningSystem, QList<Satellite>> satellites;
  std::map<SatellitePositioningSystem, GSV> lastGsv;
  std::optional<RtkStatusPart> changed;
  veyrun::Broadcast<const RtkStatus*> controller;
  std::shared_ptr<RtkStatus*> self = std::make_shared<RtkStatus*>(this);
};

}  // namespace kavo
