#pragma once

#include <chrono>
#include <memory>

#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "slam/helper/CalibVersion.h"

namespace veyrun {

// A plain HTTP download of one file (no interceptors of the app's clients). UI thread only.
class CalibFileFetch {
 public:
  // Fails a transfer that moves no byte for `inactivity`.
  explicit CalibFileFetch(std::chrono::milliseconds inactivity);
  ~CalibFileFetch();
  CalibFileFetch(const CalibFileFetch&) = delete;
  CalibFileFetch& operator=(const CalibFileFetch&) = delete;

  // Fetches `url` (http or https only) and returns its HTTP status. Only a 200 answer replaces
  // `target`, through a temporary file beside it; another success status leaves it as it was.
  // A status outside 200-299, a dropped or stalled transfer, or a body larger than a
  // calibration file can be (CalibBase::maxCalibFileBytes) fails and leaves it too.
  [[nodiscard]] QCoro::Task<CalibResult<int>> fetch(QUrl url, QString target);

 private:
  std::chrono::milliseconds inactivity;
  // Made at the first fetch, owned by the application object when there is one: the helper
  // lives for the whole run and may outlive it.
  QPointer<QNetworkAccessManager> manager;
};

}  // namespace veyrun
