/*
 * Connects the APN page to its bloc. QML reads properties computed from the bloc's current state
 * and is told to read them again by one shared signal, while its edits are cut to length and sent
 * in as events. Outcomes of a save come back as notices and are turned into toasts. The
 * constructor also puts the SIM reader into the registry, and the destructor closes it and takes
 * it out again.
 */
#include "kavo/ui/settings/apn/ApnSettingsController.h"

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/settings/apn/SimInfoController.h"
#include "route/ControllerRegistry.h"

namespace kavo {
namespace {

QString orDashes(const QString& value) {
  return value.isEmpty() ? QStringLiteral("--") : value;
}

}  // namespace

ApnSettingsController::ApnSettingsController(std::unique_ptr<ApnSettingsBloc> bloc, Deps deps,
                                             QObject* parent)
    : QObject(parent), controller(std::move(bloc)), deps(deps) {
  const QString simName = QString::fromLatin1(SimInfoController::registryName);
  // Must precede findOrCreate, which needs the factory. The capture binds to the repository
  // itself, not to the parameter `deps`, which ends with this constructor. The factory calls
  // onInit, so the reads start as soon as the reader is made.
  deps.registry.registerFactory(simName, [&receivers = deps.receivers] {
    auto made = std::make_unique<SimInfoController>(receivers);
    made->onInit();
    return made;
  });
  sim = deps.registry.findOrCreate(simName);
  // Both subscriptions are in place before Initialize is added, so the first state and any notice
  // reach the page.
  states = controller->listenState([this](const ApnSettingsState&) { Q_EMIT stateChanged(); });
  notices = controller->listenNotice([this](ApnNotificationType type) { onNotification(type); });
  controller->add(Initialize{});
}

ApnSettingsController::~ApnSettingsController() {
  // Listeners go first, so closing the bloc cannot call back into a half-destroyed object. The SIM
  // reader is closed before its registry entry is removed; the QPointer covers a reader that is
  // already gone.
  states.cancel();
  notices.cancel();
  controller->close();
  if (auto* reader = qobject_cast<SimInfoController*>(sim.data())) reader->onClose();
  deps.registry.remove(QString::fromLatin1(SimInfoController::registryName));
}

QString ApnSettingsController::deviceApnText() const {
  return orDashes(controller->state().deviceApn.apn);
}

QString ApnSettingsController::deviceUsernameText() const {
  return orDashes(controller->state().deviceApn.username);
}

QString ApnSettingsController::devicePasswordText() const {
  return controller->state().deviceApn.password.isEmpty() ? QStringLiteral("--")
                                                          : QString::fromLatin1(passwordMask);
}

QVariantList ApnSettingsController::presets() const {
  QVariantList rows;
  for (const ApnData& row : controller->state().apnList) {
    rows.append(
        QVariantMap{{QStringLiteral("carrier"), row.carrier}, {QStringLiteral("apn"), row.apn}});
  }
  return rows;
}

SimInfoController* ApnSettingsController::simInfo() const {
  return qobject_cast<SimInfoController*>(sim.data());
}

void ApnSettingsController::setApnName(const QString& text) {
  // Longer text is cut, not refused: of 40 characters the first 32 are kept. The state then holds
  // the cut text.
  controller->add(ApnChanged{text.left(apnMaxLength)});
}

void ApnSettingsController::setUsername(const QString& text) {
  controller->add(ApnUsernameChanged{text.left(usernameMaxLength)});
}

void ApnSettingsController::setPassword(const QString& text) {
  controller->add(ApnPasswordChanged{text.left(passwordMaxLength)});
}

void ApnSettingsController::choosePreset(int index) {
  const auto& list = controller->state().apnList;
  // The list may have been replaced since QML drew it, so an index outside the current one is
  // ignored.
  if (index < 0 || index >= list.size()) return;
  controller->add(ApnChanged{list.at(index).apn});
}

void ApnSettingsController::save() {
  // A second press while the saving bit is set is dropped, so it does not send the setting twice.
  if (saving()) return;
  controller->add(SaveCorsSettings{});
}

void ApnSettingsController::onNotification(ApnNotificationType type) {
  const l10n::S s = l10n::S::current();
  // Only a failed save is shown as an error; a missing receiver and a timeout are warnings.
  switch (type) {
    case ApnNotificationType::noDevice:
      showToast(deps.toasts, s.noDevice(), HintLevel::warning);
      break;
    case ApnNotificationType::setSuccess:
      showToast(deps.toasts, s.commandSuccess(), HintLevel::normal);
      break;
    case ApnNotificationType::setFail:
      showToast(deps.toasts, s.commandSendError(), HintLevel::error);
      break;
    case ApnNotificationType::setTimeout:
      showToast(deps.toasts, s.commandTimeout(), HintLevel::warning);
      break;
  }
}

}  // namespace kavo
