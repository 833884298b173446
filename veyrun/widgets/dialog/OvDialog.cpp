/*
 * Keeps dialog requests in a queue and puts only the head on screen, through whichever layer is
 * attached. The show functions wrap the button actions and pass the request to show(), and
 * presentHead() is the one place that calls the layer. The head stays queued while it is on
 * screen; the layer's callback into dismissed() removes it and tries the next. Wrapped actions end
 * in closeDialog(), which may run the on-empty hook and looks at the queue again a turn later.
 */
#include "widgets/dialog/OvDialog.h"

#include <algorithm>
#include <chrono>

#include "utils/AppInstance.h"

namespace veyrun {
namespace {
constexpr std::chrono::milliseconds retryDelay{2000};

QFuture<void> finished() {
  return QtFuture::makeReadyFuture();
}
}  // namespace

OvDialog::OvDialog(TimerSource& timers) : timers(timers) {}

// Only the retry timer is cancelled; the zero-delay timers of closeDialog() keep no handle and
// find `alive` expired instead.
OvDialog::~OvDialog() {
  if (retryTimer) timers.cancel(*retryTimer);
}

OvDialog& OvDialog::instance() {
  return AppInstance<OvDialog>::get();
}

void OvDialog::attachLayer(DialogLayer& target) {
  layer = &target;
  showOvDialog();
}

// The head stays queued, and clearing `showing` lets the next attachLayer() present it again under
// a new number.
void OvDialog::detachLayer() {
  layer = nullptr;
  showing = false;
}

QFuture<void> OvDialog::show(DialogInstance instance) {
  if (!isQueued(instance.type)) {
    queue.push_back(Entry{.id = nextId++,
                          .type = instance.type,
                          .kind = instance.kind,
                          .dialog = std::move(instance.dialog),
                          .shown = {}});
  }
  // This may present an older request than the one just queued: if A was left waiting by a hold
  // that has since ended, showing B puts A on screen and returns A's future.
  const auto promise = presentHead();
  return promise ? promise->future() : finished();
}

QFuture<void> OvDialog::showBaseDialog(DialogType type, BaseDialogOptions options) {
  options.onConfirm = wrapStandard(std::move(options.onConfirm));
  options.onCancel = wrapStandard(std::move(options.onCancel));
  return show({.type = type,
               .kind = DialogKind::standard,
               .dialog = std::make_unique<BaseDialog>(std::move(options))});
}

QFuture<void> OvDialog::showBaseDialog(DialogType type, BaseDialogOptions options,
                                       std::unique_ptr<QObject> content) {
  options.onConfirm = wrapStandard(std::move(options.onConfirm));
  options.onCancel = wrapStandard(std::move(options.onCancel));
  // The options take the raw pointer while `content` still owns the object. The dialog becomes its
  // parent below, so a request dropped as a duplicate deletes both.
  options.contentModel = content.get();
  auto dialog = std::make_unique<BaseDialog>(std::move(options));
  if (content) content.release()->setParent(dialog.get());
  return show({.type = type, .kind = DialogKind::standard, .dialog = std::move(dialog)});
}

QFuture<void> OvDialog::showSimpleDialog(DialogType type, SimpleDialogOptions options) {
  options.onCancel = wrapSimple(std::move(options.onCancel));
  options.onConfirm = wrapSimple(std::move(options.onConfirm));
  return show(
      {.type = type, .kind = DialogKind::simple, .dialog = ovSimpleDialog(std::move(options))});
}

std::unique_ptr<BaseDialog> OvDialog::ovSimpleDialog(SimpleDialogOptions options) {
  // For options from showSimpleDialog() the action is already wrapped, so the order is the
  // caller's action, closeDialog(), then close().
  const auto closingAfter = [](DialogAction action) -> DialogAction {
    return [action = std::move(action)](BaseDialog& dialog) {
      if (action) action(dialog);
      dialog.close();
    };
  };
  return std::make_unique<BaseDialog>(BaseDialogOptions{
      .title = std::move(options.title),
      .content = std::move(options.content),
      .onConfirm = closingAfter(std::move(options.onConfirm)),
      .onCancel = closingAfter(std::move(options.onCancel)),
      .showConfirm = true,
      .showCancel = options.showCancel,
      .confirmText = std::move(options.confirmText),
      .cancelText = std::move(options.cancelText),
      .dismissable = false,
  });
}

void OvDialog::showOvDialog() {
  (void)presentHead();
}

bool OvDialog::isQueued(DialogType type) const {
  return std::any_of(queue.begin(), queue.end(),
                     [type](const Entry& entry) { return entry.type == type; });
}

std::shared_ptr<QPromise<void>> OvDialog::presentHead() {
  if (queue.empty() || showing || !layer) return nullptr;
  // Tested after the line above, so a hold starts no timer when there is nothing to show.
  if (held) {
    scheduleRetry();
    return nullptr;
  }
  if (retryTimer) timers.cancel(*std::exchange(retryTimer, std::nullopt));
  showing = true;
  Entry& head = queue.front();
  head.shown = std::make_shared<QPromise<void>>();
  head.shown->start();
  const std::uint64_t presentation = ++presentations;
  // A copy, since a layer that dismisses within present() pops the entry and leaves `head`
  // dangling.
  const auto promise = head.shown;
  layer->present(DialogRequest{
      .id = head.id,
      .type = head.type,
      .kind = head.kind,
      .dialog = head.dialog.get(),
      .dismissed =
          [weak = std::weak_ptr(alive), presentation] {
            if (const auto self = weak.lock()) (*self)->dismissed(presentation);
          },
  });
  return promise;
}

void OvDialog::dismissed(std::uint64_t presentation) {
  if (!showing || presentation != presentations || queue.empty()) return;
  // Taken out before the next look at the queue, or presentHead() would find the same head again.
  // Its promise finishes last, after the next dialog had its chance to appear.
  Entry done = std::move(queue.front());
  queue.pop_front();
  showing = false;
  // The layer and the dialog's own action may still be on the stack.
  done.dialog.release()->deleteLater();
  showOvDialog();
  if (done.shown) done.shown->finish();
}

void OvDialog::closeDialog(const BaseDialog& dialog) {
  // The dialog itself does not count: a simple one is still queued here, because it closes only
  // after this call.
  const bool othersQueued = std::any_of(queue.begin(), queue.end(), [&dialog](const Entry& entry) {
    return entry.dialog.get() != &dialog;
  });
  if (!othersQueued && onQueueEmpty) {
    const auto hook = onQueueEmpty;  // the hook may clear or replace itself
    hook();
  }
  (void)timers.startSingleShot(std::chrono::milliseconds(0), [weak = std::weak_ptr(alive)] {
    if (const auto self = weak.lock()) (*self)->showOvDialog();
  });
}

DialogAction OvDialog::wrapStandard(DialogAction action) {
  return [weak = std::weak_ptr(alive), action = std::move(action)](BaseDialog& dialog) {
    if (action) {
      action(dialog);
    } else {
      dialog.close();
    }
    if (const auto self = weak.lock()) (*self)->closeDialog(dialog);
  };
}

DialogAction OvDialog::wrapSimple(DialogAction action) {
  return [weak = std::weak_ptr(alive), action = std::move(action)](BaseDialog& dialog) {
    if (action) action(dialog);
    if (const auto self = weak.lock()) (*self)->closeDialog(dialog);
  };
}

void OvDialog::scheduleRetry() {
  // A running timer keeps its deadline, so repeated requests during a hold cannot postpone the
  // next look.
  if (retryTimer) return;
  retryTimer = timers.startSingleShot(retryDelay, [weak = std::weak_ptr(alive)] {
    const auto self = weak.lock();
    if (!self) return;
    (*self)->retryTimer.reset();
    (*self)->showOvDialog();
  });
}

}  // namespace veyrun
