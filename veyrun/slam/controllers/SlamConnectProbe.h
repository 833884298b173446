#pragma once

#include <functional>
#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/controllers/SlamRepositoryClock.h"
#include "slam/controllers/SlamRepositoryTimings.h"
#include "slam/models/SlamConnectErrorState.h"
#include "slam/service/ResultData.h"
#include "slam/service/SlamApiSettings.h"
#include "utils/CancelToken.h"

namespace veyrun {

class SlamDevice;
class SlamHttp;

// Decides whether one stored scanner answers, from the Wi-Fi the computer is on: on a scanner's
// own access point only that scanner's SDK is asked for its work status; on any other network
// the scanner at its address must tell its own serial number. Every request is cancelled at the
// probe limit. UI thread only; the client and the clock outlive the probe.
class SlamConnectProbe {
 public:
  SlamConnectProbe(SlamHttp& http, SlamApiSettings api, SlamRepositoryClock& clock,
                   SlamRepositoryTimings timings);

  // currentWifi: the name the connection controller holds, "" when none. Never fails: anything
  // that goes wrong is `disconnected`, logged.
  [[nodiscard]] QCoro::Task<SlamConnectErrorState> validate(std::shared_ptr<SlamDevice> device,
                                                            QString currentWifi);

 private:
  struct Limited {
    ResultData result;
    bool expired = false;
  };
  using Request = std::function<QCoro::Task<ResultData>(CancelToken token)>;

  [[nodiscard]] QCoro::Task<SlamConnectErrorState> onScannerWifi(std::shared_ptr<SlamDevice> device,
                                                                 QString address);
  [[nodiscard]] QCoro::Task<SlamConnectErrorState> onSharedNetwork(
      std::shared_ptr<SlamDevice> device, QString address);
  [[nodiscard]] QCoro::Task<Limited> withinLimit(Request request);

  SlamHttp& http;
  SlamApiSettings api;
  SlamRepositoryClock& clock;
  SlamRepositoryTimings timings;
};

}  // namespace veyrun
