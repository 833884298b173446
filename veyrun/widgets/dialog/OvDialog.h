#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QPromise>

#include "widgets/dialog/BaseDialog.h"
#include "widgets/dialog/DialogLayer.h"
#include "widgets/dialog/DialogType.h"
#include "widgets/dialog/TimerSource.h"

namespace veyrun {

// One request for the queue.
struct DialogInstance {
  DialogType type{};
  DialogKind kind = DialogKind::standard;
  std::unique_ptr<BaseDialog> dialog{};
};

// What the simple dialog is made from. Its buttons run their action and then
// always close it; the back key never does. Without confirmText or cancelText
// the messages `confirm` and `cancel` label the buttons.
struct SimpleDialogOptions {
  QString title{};
  QString content{};
  std::optional<QString> cancelText{};
  std::optional<QString> confirmText{};
  DialogAction onCancel{};
  DialogAction onConfirm{};
  bool showCancel = false;
};

// The app's one queue of the dialogs it raises by itself: first in, first out,
// at most one request of a type queued (the one on screen included), only the
// head on screen. UI thread only.
class OvDialog {
 public:
  explicit OvDialog(TimerSource& timers);
  ~OvDialog();
  OvDialog(const OvDialog&) = delete;
  OvDialog& operator=(const OvDialog&) = delete;

  // The app's queue, owned by the composition root for the run.
  [[nodiscard]] static OvDialog& instance();

  // The main window's layer; requests made before it exists wait in the queue.
  // The layer detaches before it goes; a dialog it had on screen is shown again
  // by the next layer.
  void attachLayer(DialogLayer& layer);
  void detachLayer();

  // Queues the request and tries to show the head. A request of a type already
  // queued is dropped unseen, its actions never run. The future finishes when
  // this call put a dialog on screen and that dialog's route has closed;
  // otherwise it is finished already.
  QFuture<void> show(DialogInstance instance);
  // Queues a standard dialog whose actions also move the queue on.
  QFuture<void> showBaseDialog(DialogType type, BaseDialogOptions options);
  // The same with a body part of the dialog's own: `content` becomes the options' content
  // model and goes with the dialog.
  QFuture<void> showBaseDialog(DialogType type, BaseDialogOptions options,
                               std::unique_ptr<QObject> content);
  // Queues a simple dialog (see SimpleDialogOptions).
  QFuture<void> showSimpleDialog(DialogType type, SimpleDialogOptions options);
  // Builds a simple dialog without queueing it.
  [[nodiscard]] static std::unique_ptr<BaseDialog> ovSimpleDialog(SimpleDialogOptions options);

  // Puts the head on screen when nothing is shown, a layer exists and the queue
  // is not held. While held, one retry timer looks again every 2 s.
  void showOvDialog();

  [[nodiscard]] bool isShowing() const { return showing; }
  [[nodiscard]] bool isHeld() const { return held; }
  // Set by the firmware download flow while its progress dialog is up.
  void setHeld(bool hold) { held = hold; }
  // One slot; runs when a dialog's action finishes and no other dialog is
  // queued. The client that sets it also clears it.
  void setOnQueueEmpty(std::function<void()> hook) { onQueueEmpty = std::move(hook); }
  // Queued dialogs, the one on screen included.
  [[nodiscard]] int size() const { return static_cast<int>(queue.size()); }

 private:
  struct Entry {
    std::uint64_t id = 0;
    DialogType type{};
    DialogKind kind = DialogKind::standard;
    std::unique_ptr<BaseDialog> dialog{};
    std::shared_ptr<QPromise<void>> shown{};
  };

  [[nodiscard]] bool isQueued(DialogType type) const;
  // Returns the promise of the head when this call put it on screen.
  std::shared_ptr<QPromise<void>> presentHead();
  void dismissed(std::uint64_t presentation);
  // After a wrapped action of `dialog`: the on-empty hook, then a look at the
  // queue on the next turn of the loop.
  void closeDialog(const BaseDialog& dialog);
  // The caller's action (or closing, without one), then closeDialog().
  [[nodiscard]] DialogAction wrapStandard(DialogAction action);
  // The caller's action if any, then closeDialog().
  [[nodiscard]] DialogAction wrapSimple(DialogAction action);
  void scheduleRetry();

  TimerSource& timers;
  DialogLayer* layer = nullptr;
  std::deque<Entry> queue;
  bool showing = false;
  bool held = false;
  std::function<void()> onQueueEmpty;
  std::optional<TimerSource::Handle> retryTimer;
  std::uint64_t nextId = 1;
  // Numbers each putting on screen, so that a late dismissal from a layer that
  // has gone cannot close the dialog a newer layer shows.
  std::uint64_t presentations = 0;
  // Timer callbacks and dismissed() hold a weak reference: they may outlive the queue.
  std::shared_ptr<OvDialog*> alive = std::make_shared<OvDialog*>(this);
};

}  // namespace veyrun
