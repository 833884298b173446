#pragma once

#include <QObject>

namespace veyrun {

// The raw-data log switch while the device status dialog is open; starts from the hub's flag.
class LogPointCloudDataController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLogNeeded READ isLogNeeded WRITE setIsLogNeeded NOTIFY isLogNeededChanged)

 public:
  explicit LogPointCloudDataController(bool isLogNeeded, QObject* parent = nullptr)
      : QObject(parent), logNeeded(isLogNeeded) {}

  [[nodiscard]] bool isLogNeeded() const { return logNeeded; }
  void setIsLogNeeded(bool needed) {
    if (needed == logNeeded) return;
    logNeeded = needed;
    emit isLogNeededChanged();
  }
  void onClose();

 signals:
  void isLogNeededChanged();

 private:
  bool logNeeded;
};

}  // namespace veyrun
