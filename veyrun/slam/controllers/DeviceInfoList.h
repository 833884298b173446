#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/AsyncMutex.h"
#include "utils/Result.h"

namespace veyrun {

class Preferences;

enum class DeviceInfoListError { notWritten };

// The one writer of the preference "deviceInfoList" (a JSON list of device entries keyed by
// "sn"). Every controller and the uploader go through it, one change at a time, so that
// overlapping saves cannot drop one another's entries. UI thread only; the preferences must
// outlive it.
class DeviceInfoList {
 public:
  static constexpr const char* key = "deviceInfoList";
  // An unreadable stored list is kept under this prefix followed by the UTC time of the move
  // ("yyyyMMddTHHmmsszzz").
  static constexpr const char* unreadableKeyPrefix = "deviceInfoList.unreadable.";

  explicit DeviceInfoList(Preferences& prefs);

  // The stored list; an absent or unreadable preference is an empty list.
  [[nodiscard]] QJsonArray entries() const;

  // Replaces the first entry with the same "sn" in place, or appends the entry. A null value
  // of the new entry keeps what the stored entry had: a controller that does not know a
  // value yet must not erase it. Returns the JSON text of the whole list as written.
  // Both writers start from an empty list when the stored one is unreadable, after moving it
  // beside the list (see unreadableKeyPrefix) with one error line in the app log.
  [[nodiscard]] QCoro::Task<Result<QString, DeviceInfoListError>> saveEntry(QJsonObject entry);
  // Removes the entries marked "isUploaded" and those still equal to one of `uploaded`; an
  // entry saved again since it was read stays. Returns the JSON text of the list as written.
  [[nodiscard]] QCoro::Task<Result<QString, DeviceInfoListError>> removeUploaded(
      QList<QJsonObject> uploaded);

 private:
  // The stored list for a change; an unreadable one is moved aside first.
  [[nodiscard]] QJsonArray entriesToChange();
  [[nodiscard]] Result<QString, DeviceInfoListError> write(const QJsonArray& list);

  Preferences& prefs;
  AsyncMutex writing;
};

}  // namespace veyrun
