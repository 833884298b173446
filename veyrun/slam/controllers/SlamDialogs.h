#pragma once

#include "widgets/dialog/DialogType.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {

// The app's dialog queue, as controllers use it. UI thread only.
class SlamDialogs {
 public:
  virtual ~SlamDialogs() = default;
  // Queues a simple dialog of `type`; a dialog of that type already queued wins.
  virtual void showSimpleDialog(DialogType type, SimpleDialogOptions options) = 0;
};

// The queue on the app's OvDialog; the queue must outlive it.
class OvDialogSlamDialogs : public SlamDialogs {
 public:
  explicit OvDialogSlamDialogs(OvDialog& queue) : queue(queue) {}
  void showSimpleDialog(DialogType type, SimpleDialogOptions options) override {
    (void)queue.showSimpleDialog(type, std::move(options));
  }

 private:
  OvDialog& queue;
};

}  // namespace veyrun
