#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace veyrun {

// The app-wide number of photos a first-generation scanner still has to save; 0 at start.
// The device list's handler emits new counts and the floating status shows it. UI thread only.
class RemainPhotoCountCubit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the work screens make the one count")
  Q_PROPERTY(int count READ count NOTIFY stateChanged)

 public:
  explicit RemainPhotoCountCubit(int initial = 0, QObject* parent = nullptr)
      : QObject(parent), state{.count = initial} {}

  [[nodiscard]] int count() const { return state.count; }
  Q_INVOKABLE void emitCount(int next) { setState({.count = next}); }

 signals:
  void stateChanged();

 private:
  struct State {
    int count = 0;
    bool operator==(const State&) const = default;
  };
  void setState(State next) {
    if (next == state) return;
    state = next;
    emit stateChanged();
  }

  State state;
};

}  // namespace veyrun
