#pragma once

#include <QObject>

namespace veyrun {

// The app-wide number of photos a first-generation scanner still has to save; 0 at start.
// The device list's handler emits new counts and the floating status shows it. UI thread only.
class RemainPhotoCountCubit : public QObject {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  explicit RemainPhotoCountCubit(int initial = 0, QObject* parent = nullptr)
      : QObject(parent), value(initial) {}

  [[nodiscard]] int count() const { return value; }
  Q_INVOKABLE void emitCount(int next) {
    if (next == value) return;
    value = next;
    emit countChanged();
  }

 signals:
  void countChanged();

 private:
  int value;
};

}  // namespace veyrun
