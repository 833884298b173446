#pragma once

#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "slam/helper/CalibVersion.h"
#include "slam/helper/CalibYaml.h"
#include "slam/models/SlamDeviceType.h"

namespace veyrun {

class Preferences;

// Calibration file names and the local calibration folders "<documents>/calibration/<sn>".
class CalibBase {
 public:
  // A calibration file is kilobytes; a larger one than this is refused as unreadable, before
  // more of it is downloaded or read.
  static constexpr qint64 maxCalibFileBytes = 1 << 20;

  // The model's base name, whatever flavour runs: "orvel_pellar_calib" for a pellar,
  // "slam_calib" for every other model.
  [[nodiscard]] static QString getCalibFileNameByDeviceType(SlamDeviceType type);
  // The base name + "_back_up.yaml": the local copy of the scanner's file.
  [[nodiscard]] static QString getCalibFileNameOnDevice(SlamDeviceType type);
  // Serial numbers name folders: only [A-Za-z0-9_-]{1,64}.
  [[nodiscard]] static bool isSafeSerial(const QString& serial);
  // The serial number's folder below `documents`, made when missing; refused for an unsafe
  // serial number or a folder that would resolve outside "calibration".
  [[nodiscard]] static CalibResult<QString> getOrCreateCalibDir(const QString& documents,
                                                                const QString& serial);
  // The version of a local calibration file, or -1 (logged) when it is missing or unreadable.
  [[nodiscard]] static qint64 readCalibVersion(const QString& path);
  // The facts of a local calibration file, logged as readCalibVersion logs them; a file larger
  // than maxCalibFileBytes is unreadable.
  [[nodiscard]] static Result<CalibFileFacts, CalibYamlError> readCalibFile(const QString& path);
  // readCalibFile with the reading and parsing on a worker thread, the log on the caller's.
  [[nodiscard]] static QCoro::Task<Result<CalibFileFacts, CalibYamlError>> readCalibFileAside(
      QString path);
};

// The records of every serial number asked for in this run, persisted whole in the preference
// "cachedCalib" as a JSON object in the records' order. UI thread only.
class CalibVersionCache {
 public:
  static constexpr const char* preferenceKey = "cachedCalib";

  explicit CalibVersionCache(Preferences& preferences) : preferences(preferences) {}

  // Reads the stored records over the ones in memory. A text that is no JSON object counts as
  // empty; a malformed record is skipped, with one error line for all of them.
  void getLocalCalibVersions();
  // The record of `serial`; a new one (both versions -1), kept but not persisted, when none.
  [[nodiscard]] CalibVersion getLocalCalibVersionOfDevice(const QString& serial);
  // Stores the record and writes the whole cache.
  void setLocalCalibVersion(const CalibVersion& record);
  // Each record under the serial number it is kept by, in order.
  struct Entry {
    QString serial;
    CalibVersion record;
  };
  [[nodiscard]] const std::vector<Entry>& records() const { return cached; }
  // The text form of every record, as the log shows the cache.
  [[nodiscard]] QString toString() const;

 private:
  CalibVersion& slotOf(const QString& serial);

  Preferences& preferences;
  std::vector<Entry> cached;
};

}  // namespace veyrun
