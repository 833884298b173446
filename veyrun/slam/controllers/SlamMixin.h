#pragma once

#include <QObject>

#include "slam/controllers/SlamDeviceStore.h"

namespace veyrun {

class SlamRepository;

// A screen's copy of the current scanner: read from the repository at construction and again
// at every notification of the repository, without the screen redrawing or refreshing for it.
// UI thread only; the repository must outlive it.
class SlamMixin : public QObject {
  Q_OBJECT

 public:
  explicit SlamMixin(SlamRepository& repository, QObject* parent = nullptr);

  [[nodiscard]] const SlamDevicePtr& device() const { return current; }

 signals:
  // The repository told of a change; the device may be the same.
  void deviceChanged();

 private:
  void follow();

  SlamRepository& repository;
  SlamDevicePtr current;
};

}  // namespace veyrun
