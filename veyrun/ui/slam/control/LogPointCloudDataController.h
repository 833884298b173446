#pragma once

#include <QObject>

namespace veyrun {

// The raw-data log switch while the device status dialog is open; starts from the hub's flag.
class LogPointCloudDataController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLogNeeded READ isLogNeeded WRITE setIsLogNeeded NOTIFY isLogNeededChanged)

 public:
  explicit LogPointCloudDataController(bool isLogNeeded, QObject* parent = nullptr)
      : QObject(parent), state{.isLogNeeded = isLogNeeded} {}

  [[nodiscard]] bool isLogNeeded() const { return state.isLogNeeded; }
  void setIsLogNeeded(bool needed) { setState({.isLogNeeded = needed}); }
  void onClose();

 signals:
  void isLogNeededChanged();

 private:
  struct State {
    bool isLogNeeded = false;
    bool operator==(const State&) const = default;
  };
  void setState(State next) {
    if (next == state) return;
    state = next;
    emit isLogNeededChanged();
  }

  State state;
};

}  // namespace veyrun
