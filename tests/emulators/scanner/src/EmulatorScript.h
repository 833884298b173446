#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include "ScannerEmulator.h"

namespace veyrun::emulator {

// A script file for the program: {"replies": {"/path": [reply, ...]},
// "notifications": [{"method", "params", "everyMs" | "afterMs"}, {"text": ...}],
// "upgrade": "accept" | "refuse" | "delay" | "closeAfterOpen",
// "data": [{"port": "pointCloud" | "pose" | "frame", "payloads": [base64, ...],
//           "garbage": base64, "chunkSize": bytes, "gapMs", "everyMs" | "afterMs"}]}.
class EmulatorScript : public QObject {
  Q_OBJECT

 public:
  explicit EmulatorScript(ScannerEmulator& emulator, QObject* parent = nullptr);

  // Loads and starts the script; false with `errorString` when it is unreadable.
  [[nodiscard]] bool load(const QJsonObject& script);
  [[nodiscard]] bool loadFile(const QString& path);
  [[nodiscard]] const QString& errorString() const { return failure; }

 private:
  [[nodiscard]] bool loadData(const QJsonArray& cues);
  void startCue(const QJsonObject& cue, std::function<void()> send);

  ScannerEmulator& emulator;
  QString failure;
};

}  // namespace veyrun::emulator
