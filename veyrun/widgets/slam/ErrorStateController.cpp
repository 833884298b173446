/*
 * Polls two operations in a chain and turns their results into one shown state. After start(),
 * each finished round stores both results and schedules the next with a single-shot timer, so
 * rounds do not overlap however slow the answers are.
 */
#include "widgets/slam/ErrorStateController.h"

#include <QPointer>

#include "utils/Detached.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {

ErrorStateController::ErrorStateController(QString title, Operations operations, OvDialog& dialogs,
                                           TimerSource& timers, QObject* parent)
    : QObject(parent),
      heading(std::move(title)),
      operations(std::move(operations)),
      dialogs(dialogs),
      timers(timers) {}

ErrorStateController::~ErrorStateController() {
  if (next) timers.cancel(*next);
}

void ErrorStateController::start() {
  if (started) return;
  started = true;
  detach(poll());
}

OwnedTask<> ErrorStateController::poll() {
  // On a timed round this handle has already fired, so it is dropped and the destructor cannot
  // cancel it.
  next.reset();
  // Both operations start before either is awaited.
  auto detection = operations.detect();
  auto listing = operations.errors();
  const bool found = co_await std::move(detection);
  const QStringList list = co_await std::move(listing);
  // Read before the fields change, so the signal goes out only when the combined state flips.
  const bool wasShown = isShown();
  detected = found;
  texts = list;
  if (wasShown != isShown()) emit shownChanged();
  next = timers.startSingleShot(pollInterval, [this] { detach(poll()); });
}

void ErrorStateController::showErrors() {
  if (texts.isEmpty()) return;
  BaseDialogOptions options;
  options.title = heading;
  options.content = texts.join(QLatin1Char('\n'));
  options.showCancel = false;
  static_cast<void>(dialogs.showBaseDialog(DialogType::slamErrorStatus, std::move(options)));
}

}  // namespace veyrun
