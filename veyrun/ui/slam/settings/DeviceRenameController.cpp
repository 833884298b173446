/*
 * Carries a typed name from validation to an asynchronous write, keeping what QML sees in one
 * state struct. confirm() validates, sets busy and starts runWrite(), which clears busy before it
 * shows a failure toast or emits done(). After construction, state changes go through setState(),
 * so stateChanged fires only on a real difference.
 */
#include "ui/slam/settings/DeviceRenameController.h"

#include <QPointer>

#include "app/Messages.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/ToastLayer.h"
#include "utils/Detached.h"

namespace veyrun {
namespace {

constexpr qsizetype shortestName = 2;
constexpr qsizetype longestName = 20;

// Parameters by value: the task outlives the call that started it.
QCoro::Task<bool> writeStoredName(SlamDeviceStore* store, std::shared_ptr<SlamDevice> device,
                                  QString name) {
  const auto written =
      co_await store->updateInfo(std::move(device), QStringLiteral("name"), std::move(name));
  co_return written.has_value();
}

}  // namespace

DeviceRenameController::WriteName DeviceRenameController::storeWriter(
    SlamDeviceStore& store, std::shared_ptr<SlamDevice> device) {
  // The store is held by plain pointer and must outlive this callable; the device is copied per
  // call, so a retry still has it.
  return [store = &store, device = std::move(device)](QString name) {
    return writeStoredName(store, device, std::move(name));
  };
}

DeviceRenameController::DeviceRenameController(QString currentName, WriteName write,
                                               ToastLayer& toasts, QObject* parent)
    : QObject(parent), write(std::move(write)), toasts(toasts) {
  state.name = std::move(currentName);
}

std::optional<QString> DeviceRenameController::validationError(const QString& name) {
  if (name.isEmpty()) {
    return Messages::text(QStringLiteral("settingsPageDeviceNameEmpty"),
                          QStringLiteral("The device name can't be empty"));
  }
  // Both bounds are inclusive and nothing is trimmed: 1 or 21 units fail, 2 or 20 pass, and so do
  // two spaces.
  if (name.size() < shortestName || name.size() > longestName) {
    return Messages::text(QStringLiteral("settingsPageDeviceNameSizeLimit"),
                          QStringLiteral("Length of the device's alias name should be 2 ~20"));
  }
  return std::nullopt;
}

// Leaves errorText alone, so an earlier error stays until the next confirm().
void DeviceRenameController::setName(const QString& next) {
  State changed = state;
  changed.name = next;
  setState(changed);
}

void DeviceRenameController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  emit stateChanged();
}

void DeviceRenameController::confirm() {
  // Drops a second confirm while a write is running.
  if (state.busy) return;
  State next = state;
  next.errorText = validationError(state.name).value_or(QString());
  if (!next.errorText.isEmpty()) {
    setState(next);
    return;
  }
  next.busy = true;
  setState(next);
  detach(runWrite(state.name));
}

OwnedTask<> DeviceRenameController::runWrite(QString name) {
  const bool written = co_await write(std::move(name));
  // Copies the state only after the await, because setName() may have changed the name meanwhile
  // and an older copy would undo that edit.
  State next = state;
  next.busy = false;
  setState(next);
  if (!written) {
    toasts.showToast(
        Messages::text(QStringLiteral("operationFailed"), QStringLiteral("Operation failed!")));
    co_return;
  }
  emit done();
}

}  // namespace veyrun
