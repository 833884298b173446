/*
 * Reads one camera's seven settings as required integers and prints them for logs.
 */
#include "slam/models/CameraSet.h"

namespace veyrun {

RecordResult<CameraSet> CameraSet::fromMap(const QJsonObject& json) {
  JsonReader in(json);
  CameraSet set;
  set.open = in.requiredInt("open");
  set.record = in.requiredInt("record");
  set.encShare = in.requiredInt("encShare");
  set.yuvShare = in.requiredInt("yuvShare");
  set.continuesShoot = in.requiredInt("continuesShoot");
  set.exposure = in.requiredInt("exposure");
  set.interval = in.requiredInt("interval");
  return in.finish(set);
}

QString CameraSet::toString() const {
  // Each arg call fills the lowest placeholder left, so the calls must follow the order of the
  // labels; swapping two would print values under the wrong names.
  return QStringLiteral(
             "CameraSet{open: %1, record: %2, encShare: %3, yuvShare: %4, continuesShoot: %5, "
             "exposure: %6, interval: %7}")
      .arg(open)
      .arg(record)
      .arg(encShare)
      .arg(yuvShare)
      .arg(continuesShoot)
      .arg(exposure)
      .arg(interval);
}

}  // namespace veyrun
