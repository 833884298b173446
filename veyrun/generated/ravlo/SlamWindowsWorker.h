#pragma once

#include <atomic>
#include <memory>

#include <QObject>
#include <QString>

#include "generated/ravlo/CloudManager.h"

namespace veyrun {

// The "slam_windows" worker: sits in the viewer's blocking window loop on its own thread,
// with its own library binding, so the UI thread never blocks on it.
class SlamWindowsWorker : public QObject {
  Q_OBJECT

 public:
  explicit SlamWindowsWorker(QString libraryPath);

  // Blocks this thread until the window closes, then reports openPreviewDone, also when
  // the window could not be opened or its close was asked before it opened.
  void openPreview();
  // Any thread: the next openPreview opens nothing, until forgetClose. The library ignores
  // a close while no window runs, so one asked before the window starts is kept here.
  void askClose() { closeAsked = true; }
  void forgetClose() { closeAsked = false; }

 signals:
  // failure is empty when the window ran.
  void openPreviewDone(const QString& failure);

 private:
  QString libraryPath;
  std::unique_ptr<CloudManager> binding;
  std::atomic<bool> closeAsked{false};
};

}  // namespace veyrun
