#pragma once

#include <optional>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace veyrun::emulator {

enum class ScannerModel { pellar, quillon, tormund, sorvik };

[[nodiscard]] std::optional<ScannerModel> scannerModelFromText(const QString& text);
[[nodiscard]] QString scannerModelText(ScannerModel model);

// What the emulated scanner remembers between requests.
struct ScannerState {
  ScannerModel model = ScannerModel::sorvik;
  QString serial = QStringLiteral("SORVIK123456");
  int workStatus = 0;
  bool endingWork = false;  // first generation: reports 3 once after end_work
  bool streamRunning = false;
  // The link code the stream service hands out while it runs.
  QString streamCode = QStringLiteral("482913");
  bool cameraOn = true;
  bool recordPointOpen = false;
  int exposure = 2;
  double photoInterval = 2;
  // Second generation: the camera information as "/sorvik/get_camera_info" reports it; its
  // routes fill it when it is empty, and "/sorvik/set_camera_configs" writes into it.
  QJsonObject camera;
  double rotateSpeed = 0.8;
  QJsonObject optionalSettings{
      {"usbMode", 0}, {"workWithoutSdCard", 0}, {"workWithoutCamera", 0}, {"logLocation", 0}};
  QJsonObject ntrip{{"host", "127.0.0.1"},
                    {"port", 8002},
                    {"username", "user"},
                    {"password", "pass"},
                    {"mount_point", "RTCM32"}};
  QJsonArray recordPoints;
  // The main firmware version reported ("x8" or "rk_soft_ver"); none: the model's usual one.
  std::optional<qint64> firmwareVersion;
  // The "mark_idex" of an add's answer: the new point's index unless set; sent as a text
  // when markIndexAsText is set.
  std::optional<qint64> markIndex;
  bool markIndexAsText = false;
  // A first-generation "/slam/record_point" is followed by a callback "from" 0 with the new
  // index (when the emulator knows the app's callback port).
  bool callbackAfterRecord = true;
  qint64 clockTimestamp = 1718000000;
  QString timezone = QStringLiteral("Asia/Shanghai");
  QString wifiCountry = QStringLiteral("CN");
  int wifiMode = 0;

  // The job clock: tests move it with advanceJob, so nothing here follows wall time.
  int workSeconds = 0;
  // Work second from which the command code carries the data-ready bit; none: never.
  std::optional<int> dataReadyAt;
  // Seconds of mapping states 4 and then 5 after "end_work".
  int savingFor = 0;
  int savingLeft = 0;
  // Work second from which the project path is reported; none: always reported.
  std::optional<int> projectPathAfter;
  // The reported project folder; empty: the generation's usual one.
  QString projectPath;
  // Thousandths of a degree in the SDK status; none leaves "DeviceTemp" out.
  std::optional<qint64> deviceTemp = 41;
  double rsoc = 87;
  double batterVoltage = 12.1;
  double extVoltage = 12.0;

  [[nodiscard]] bool isWorking() const { return workStatus == (isFirstGeneration() ? 2 : 1); }
  [[nodiscard]] bool isDataReady() const {
    return isWorking() && dataReadyAt && workSeconds >= *dataReadyAt;
  }
  [[nodiscard]] QString reportedProjectPath() const {
    if (!projectPath.isEmpty()) return projectPath;
    return isFirstGeneration() ? QStringLiteral("/mnt/sd/project/P001")
                               : QStringLiteral("/data/project/P001");
  }
  [[nodiscard]] bool hasProjectPath() const {
    return !projectPathAfter || (isWorking() && workSeconds >= *projectPathAfter);
  }
  // 4 for the first half of the saving time, then 5, else 2.
  [[nodiscard]] int mappingState() const {
    if (savingLeft <= 0) return 2;
    return savingLeft * 2 > savingFor ? 4 : 5;
  }
  // Moves the job clock on: the work time while working, the saving time after a job.
  void advanceJob(int seconds) {
    if (isWorking()) {
      workSeconds += seconds;
    } else {
      savingLeft = savingLeft > seconds ? savingLeft - seconds : 0;
    }
  }

  [[nodiscard]] bool isFirstGeneration() const { return model == ScannerModel::pellar; }
  // The work status a new scanner of the model reports.
  void resetWork() { workStatus = isFirstGeneration() ? 1 : 0; }
};

}  // namespace veyrun::emulator
