/*
 * Decodes the status words with one table, where each row names a word, a bit and how to judge it.
 * The constructor walks the table once and stores the results in flagMap in the same order, so a
 * row and its flag share an index, and the text methods rely on that. Texts are not stored but
 * built from the row on request. No row uses statusCode1, which is only kept for its getter.
 */
#include "slam/models/PellarErrorStatus.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <QVariantList>

#include "app/Messages.h"

namespace veyrun {
namespace {

// One row of the decoding table. The strings are literals, so the pointers stay valid for the
// whole run.
struct PellarFlag {
  const char* name;
  // Counts from 1, while the array of words counts from 0; the constructor subtracts 1.
  int word;  // the n of "statusCoden"
  quint64 mask;
  bool inverted;  // a success bit of the scanner: the fault is present when the bit is 0
  bool rtkGated;  // only meaningful while an RTK module is plugged in
  // Null marks a flag that reports a state and not a fault; such a flag is left out of the texts.
  const char* key;
  const char* english;
  // The value handed to the message lookup for its placeholder, such as a camera number; null when
  // the text takes none.
  const char* argument;
};

// The index of "rtkPlugIn" in the table below. It must be changed when a row is added or removed
// above that one, or the gate would test another bit.
constexpr std::size_t rtkPlugInRow = 15;

// clang-format off
constexpr std::array<PellarFlag, 39> pellarFlags{{
    {"initFpga", 4, 0x1, true, false, "deviceInfoErrorModuleLogic", "Fail to initialize module: Logic", nullptr},
    {"initRv1126", 4, 0x2, true, false, "deviceInfoErrorModuleCamera", "Fail to initialize module: Camera", nullptr},
    {"init405", 4, 0x4, true, false, "deviceInfoErrorModuleMotor", "Fail to initialize module: Motor", nullptr},
    {"initLidar", 4, 0x8, true, false, "deviceInfoErrorModuleLidar", "Fail to initialize module: System", nullptr},
    {"lidarTimeSyncStatus", 4, 0x20, true, false, "deviceInfoErrorLidarTimeSyncStatus", "Fail to sync lidar time", nullptr},
    {"imuDataReceived", 4, 0x40, true, false, "deviceInfoErrorImuDataReceived", "Failed to receive IMU data", nullptr},
    {"gratingDataReceived", 4, 0x80, true, false, "deviceInfoErrorGratingDataReceived", "Failed to receive grating data", nullptr},
    {"dataStorage", 4, 0x100, false, false, "deviceInfoErrorDataStorage", "Failed to load the storage", nullptr},
    {"camera0Success", 2, 0x1, true, false, "deviceInfoErrorModuleCameraSome", "Fail to initialize camera 1 of 3", "1"},
    {"camera1Success", 2, 0x2, true, false, "deviceInfoErrorModuleCameraSome", "Fail to initialize camera 2 of 3", "2"},
    {"camera2Success", 2, 0x4, true, false, "deviceInfoErrorModuleCameraSome", "Fail to initialize camera 3 of 3", "3"},
    {"rtcNotExists", 3, 0x1, false, false, "deviceInfoErrorFpgaRtcNotExists", "RTC does not exist", nullptr},
    {"rtcAddressOutOfRange", 3, 0x2, false, false, "deviceInfoErrorFpgaRtcAddressOutOfRange", "RTC address exceeds RTC addressing range", nullptr},
    {"rtcDataError", 3, 0x4, false, false, "deviceInfoErrorFpgaRtcDataError", "RTC data is incorrect", nullptr},
    {"rtcDataIncontinent", 3, 0x8, false, false, "deviceInfoErrorFpgaRtcDataIncontinent", "RTC has powered off, data discontinuous", nullptr},
    {"rtkPlugIn", 3, 0x10, false, false, nullptr, nullptr, nullptr},
    {"gprmcValidError", 3, 0x20, false, true, "deviceInfoErrorFpgaGprmcValidError", "GPRMC verification failed", nullptr},
    {"gpsModuleNotFixed", 3, 0x40, false, true, "deviceInfoErrorFpgaGpsModuleNotFixed", "GPS module is not positioned", nullptr},
    {"ppsNotLock", 3, 0x80, true, true, "deviceInfoErrorFpgaPpsNotLock", "PPS is not locked", nullptr},
    {"gpsNotCalibrated", 3, 0x100, true, true, "deviceInfoErrorFpgaGpsNotCalibrated", "GPS calibration not completed", nullptr},
    {"gratingNotExist", 3, 0x200, true, false, "deviceInfoErrorFpgaGratingNotExist", "Grating does not exist", nullptr},
    {"imuNotInitiated", 3, 0x400, true, false, "deviceInfoErrorFpgaImuNotInitiated", "IMU has not completed initialization", nullptr},
    {"imuConfigError", 3, 0x800, false, false, "deviceInfoErrorFpgaImuConfigError", "Unable to configure IMU", nullptr},
    {"imuDataCheck", 5, 0x1, false, false, "deviceInfoErrorImuDataCheck", "IMU: data validation error", nullptr},
    {"imuDataRead", 5, 0x2, false, false, "deviceInfoErrorImuDataRead", "IMU: data read timeout", nullptr},
    {"imuDataTime", 5, 0x4, false, false, "deviceInfoErrorImuDataTime", "IMU: data timestamp jump seconds", nullptr},
    {"imuDataStore", 5, 0x8, false, false, "deviceInfoErrorImuDataStore", "IMU: data storage error", nullptr},
    {"gratingDataCheck", 5, 0x10, false, false, "deviceInfoErrorGratingDataCheck", "Grating: data validation error", nullptr},
    {"gratingDataRead", 5, 0x20, false, false, "deviceInfoErrorGratingDataRead", "Grating: data read timeout", nullptr},
    {"gratingDataTime", 5, 0x40, false, false, "deviceInfoErrorGratingDataTime", "Grating: data timestamp hoping", nullptr},
    {"gratingDataStore", 5, 0x80, false, false, "deviceInfoErrorGratingDataStore", "Grating: data storage error", nullptr},
    {"lidarDataCheck", 5, 0x100, false, false, "deviceInfoErrorLidarDataCheck", "Lidar: data validation error", nullptr},
    {"lidarDataRead", 5, 0x200, false, false, "deviceInfoErrorLidarDataRead", "Lidar: data has packet loss", nullptr},
    {"lidarDataTime", 5, 0x400, false, false, "deviceInfoErrorLidarDataTime", "Lidar: data timestamp jump seconds", nullptr},
    {"lidarDataStore", 5, 0x800, false, false, "deviceInfoErrorLidarDataStore", "Lidar: data storage error", nullptr},
    {"pps", 5, 0x1000, false, false, "deviceInfoErrorPps", "PPS error", nullptr},
    {"gps", 5, 0x2000, false, false, "deviceInfoErrorGps", "GPS error", nullptr},
    {"lidarSyncTime", 5, 0x4000, false, false, "deviceInfoErrorLidarSyncTime", "LiDAR: Syncing with time", nullptr},
    {"systemSyncTime", 5, 0x8000, false, false, "deviceInfoErrorSystemSyncTime", "System: Synchronizing time", nullptr},
}};
// clang-format on

constexpr std::array<const char*, 4> cameraGroup{"initRv1126", "camera0Success", "camera1Success",
                                                 "camera2Success"};

bool bitOf(const std::optional<qint64>& word, quint64 mask) {
  // The word must hold a value, which the callers check first. The cast makes the mask test work
  // on the plain bits, also for a negative word.
  return (static_cast<quint64>(*word) & mask) != 0;
}

// Needs a row with a key; getStatus checks for that, and the rows of the camera group all have
// one.
QString textOf(const PellarFlag& flag) {
  const QString english = QString::fromUtf8(flag.english);
  if (!flag.argument) return Messages::text(QString::fromLatin1(flag.key), english);
  return Messages::text(QString::fromLatin1(flag.key), english,
                        QVariantList{QString::fromLatin1(flag.argument)});
}

}  // namespace

RecordResult<PellarErrorStatus> PellarErrorStatus::map(const QJsonObject& json) {
  JsonReader in(json);
  // A braced list is evaluated from left to right, so with several wrong types the lowest numbered
  // word is the one reported.
  const Words codes{in.optionalInt("statusCode1"), in.optionalInt("statusCode2"),
                    in.optionalInt("statusCode3"), in.optionalInt("statusCode4"),
                    in.optionalInt("statusCode5")};
  (void)in.optionalText("devStatus");
  if (!in.ok()) return tl::unexpected(*in.error());
  return PellarErrorStatus(codes);
}

// Absent words are skipped before any bit is judged. Otherwise the inverted flags would report
// faults for a word the scanner never sent.
PellarErrorStatus::PellarErrorStatus(const Words& codes) : words(codes) {
  const std::optional<qint64>& rtkWord = words[pellarFlags[rtkPlugInRow].word - 1];
  // Worked out before the loop because the gated rows need it, whatever their place in the table.
  rtkPlugged = rtkWord && bitOf(rtkWord, pellarFlags[rtkPlugInRow].mask);
  flagMap.reserve(pellarFlags.size());
  for (const PellarFlag& flag : pellarFlags) {
    const std::optional<qint64>& word = words[flag.word - 1];
    bool set = false;
    // The comparison flips inverted bits. With word 4 at 0x1, initFpga is 1 and inverted, so no
    // fault, while initRv1126 is 0 and becomes a fault. With word 3 at 0x10 the RTK module is
    // plugged in and ppsNotLock is set because bit 0x80 is 0; with word 3 at 0 the gate keeps it
    // false.
    if (word && (!flag.rtkGated || rtkPlugged)) set = bitOf(word, flag.mask) != flag.inverted;
    flagMap.emplace_back(QString::fromLatin1(flag.name), set);
  }
}

QStringList PellarErrorStatus::getStatus() const {
  QStringList texts;
  for (std::size_t i = 0; i < pellarFlags.size(); ++i) {
    // The key test drops rtkPlugIn, which may be set without adding a text.
    if (flagMap[i].second && pellarFlags[i].key) texts << textOf(pellarFlags[i]);
  }
  return texts;
}

bool PellarErrorStatus::allSet() const {
  return std::none_of(flagMap.begin(), flagMap.end(), [](const auto& f) { return f.second; });
}

bool PellarErrorStatus::allError() const {
  // If any of words 2 to 5 is absent this is false, since the flags of that word stay false.
  return std::all_of(flagMap.begin(), flagMap.end(), [](const auto& f) { return f.second; });
}

bool PellarErrorStatus::isSet(const char* name) const {
  for (std::size_t i = 0; i < pellarFlags.size(); ++i) {
    // The texts are compared, not the pointers. A name that is not in the table answers false, so
    // a misspelt one goes unnoticed.
    if (qstrcmp(pellarFlags[i].name, name) == 0) return flagMap[i].second;
  }
  return false;
}

bool PellarErrorStatus::hasCameraError() const {
  return std::any_of(cameraGroup.begin(), cameraGroup.end(),
                     [this](const char* name) { return isSet(name); });
}

QStringList PellarErrorStatus::getCameraErrors() const {
  QStringList texts;
  // The outer loop runs over the group, so the texts come in the order of cameraGroup.
  for (const char* name : cameraGroup) {
    for (std::size_t i = 0; i < pellarFlags.size(); ++i) {
      if (qstrcmp(pellarFlags[i].name, name) == 0 && flagMap[i].second) {
        texts << textOf(pellarFlags[i]);
      }
    }
  }
  return texts;
}

QString PellarErrorStatus::toString() const {
  // Empty when no flag with a text is set.
  return getStatus().join(QLatin1Char(','));
}

}  // namespace veyrun
