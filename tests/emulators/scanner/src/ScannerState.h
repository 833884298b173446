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
  double rotateSpeed = 0.8;
  QJsonObject optionalSettings{
      {"usbMode", 0}, {"workWithoutSdCard", 0}, {"workWithoutCamera", 0}, {"logLocation", 0}};
  QJsonObject ntrip{{"host", "127.0.0.1"},
                    {"port", 8002},
                    {"username", "user"},
                    {"password", "pass"},
                    {"mount_point", "RTCM32"}};
  QJsonArray recordPoints;
  qint64 clockTimestamp = 1718000000;
  QString timezone = QStringLiteral("Asia/Shanghai");
  QString wifiCountry = QStringLiteral("CN");
  int wifiMode = 0;

  [[nodiscard]] bool isFirstGeneration() const { return model == ScannerModel::pellar; }
  // The work status a new scanner of the model reports.
  void resetWork() { workStatus = isFirstGeneration() ? 1 : 0; }
};

}  // namespace veyrun::emulator
