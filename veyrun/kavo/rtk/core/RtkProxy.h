#pragma once

#include <memory>

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include "kavo/rtk/core/BaseRtkManager.h"
#include "kavo/rtk/core/NtripSourceGetter.h"
#include "kavo/rtk/core/model/OrvelRecords.h"
#include "kavo/rtk/core/status/ApnDatabase.h"
#include "kavo/rtk/core/status/RtkStatus.h"
#include "utils/Observable.h"

namespace kavo {

// What a receiver API works with; the references outlive it.
struct RtkProxyDeps {
  veyrun::TimerSource& timers;
  ApnDatabase& apnDatabase;
  NtripSourceSettings ntrip{};
};

// The receiver API: bound to one connection, it decodes and routes everything the receiver
// says, completes commands, keeps the receiver's status, publishes every record, polls the
// APN and operator every 5 s, and fetches caster source tables. UI thread only.
class RtkProxy : public BaseRtkManager {
 public:
  static constexpr std::chrono::milliseconds pollPeriod{5000};

  explicit RtkProxy(RtkProxyDeps deps);
  ~RtkProxy() override;

  // Listens to the connection (its progress texts included), then connects; true when
  // connected. The connection must outlive the proxy's binding.
  QCoro::Task<bool> init(Connection& connection);
  [[nodiscard]] Connection* connection() const { return bound; }

  [[nodiscard]] RtkStatus& status() { return rtkStatus; }
  [[nodiscard]] const RtkStatus& status() const { return rtkStatus; }
  // Every record dispatched, after the status took it.
  [[nodiscard]] veyrun::Broadcast<InfoPtr>& records() { return recordStream; }

  // The caster's source table, or, when it cannot be read, the receiver's ("GETSTR"); never
  // fails: on a failed fallback it gives the rows collected so far.
  QCoro::Task<QList<MountPointInfo>> getMountPoint(QString host, QString port);
  // The receiver's rows collected so far (the last fallback's).
  [[nodiscard]] const QList<MountPointInfo>& mountPoints() const { return deviceRows; }

 protected:
  void dispatch(const QString& piece) override;

 private:
  void onChunk();
  void dispatchRecord(const InfoPtr& record);
  void onMountPoint(const MountPointInfo& row);
  void pollDeviceInfo();

  veyrun::TimerSource& timers;
  NtripSourceSettings ntripSettings;
  RtkStatus rtkStatus;
  veyrun::Broadcast<InfoPtr> recordStream;
  Connection* bound = nullptr;
  veyrun::Subscription chunkSubscription;
  bool deviceInfoStarted = false;
  veyrun::TimerSource::Handle pollTimer = 0;
  QList<MountPointInfo> deviceRows;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace kavo
