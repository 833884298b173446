/*
 * Carries out the two receiver operations of the CORS form: fetching the caster's mount points and
 * sending the NTRIP settings. Both look up the current receiver first, report when there is none,
 * and otherwise raise a progress flag around the wait. A save goes from save() to sendAndStore(),
 * which reports the receiver's answer and then starts storing the choice without waiting for it.
 */
#include "kavo/ui/settings/cors/CorsSettingsBloc.h"

#include <exception>

#include <QLoggingCategory>

#include "kavo/rtk/device/KavoRepository.h"

namespace kavo {
namespace {

// Has the same category name as the server controllers' log, so one logging rule governs both.
Q_LOGGING_CATEGORY(corsSettingsLog, "kavo.ui.cors")

}  // namespace

CorsSettingsBloc::CorsSettingsBloc(CorsSettingsDeps deps)
    : CorsFormBloc(deps.configs, deps.oldAccounts, &corsSettingsLog), deps(deps) {}

CorsSettingsBloc::~CorsSettingsBloc() = default;

// Asked anew for each operation, so a receiver change between two operations is picked up. Null
// means no receiver, which callers must check.
KavoDevice* CorsSettingsBloc::device() const {
  return deps.receivers.device();
}

// Mode and name go out in one state, so listeners never see the restored mode paired with the
// earlier text.
void CorsSettingsBloc::restoreLast(const CorsSettings& last) {
  emitState(state().copyWith(
      {.mountPointInputMode = last.mountPointMode, .mountPointInput = last.mountPointName}));
}

veyrun::OwnedTask<> CorsSettingsBloc::getSourceNode() {
  KavoDevice* receiver = device();
  if (!receiver) {
    notify(CorsNotification::noDevice());
    co_return;
  }
  changeFlag(CorsSettingsState::gettingFlag, true);
  // Kept as locals in the coroutine frame, so both strings stay alive while the receiver works on
  // the request.
  const QString host = state().address.value();
  const QString port = QString::number(state().port.value());
  auto rows = co_await receiver->getMountPoint(host, port);
  add(cors::SourceNodeListChanged{rows});
  changeFlag(CorsSettingsState::gettingFlag, false);
  notify(CorsNotification::getSourceNodeSuccess());
  changeFlag(CorsSettingsState::gettingFlag, false);
}

// Without a receiver it returns before the saving flag is raised, so there is nothing to reset on
// that path.
veyrun::OwnedTask<> CorsSettingsBloc::save() {
  KavoDevice* receiver = device();
  if (!receiver) {
    notify(CorsNotification::noDevice());
    co_return;
  }
  changeFlag(CorsSettingsState::savingFlag, true);
  NTripInfo info;
  info.host = state().address.value();
  info.port = QString::number(state().port.value());
  info.mountPoint = state().mountPoint().value_or(QString());
  info.username = state().username;
  info.password = state().password;
  // Taken before the wait, so that the catch block can tell whether this object still exists
  // before it touches the state.
  const veyrun::OwnerLife alive = life();
  try {
    co_await sendAndStore(receiver, std::move(info));
  } catch (...) {
    // Reported by the detached task's error record; the flag must not stay set.
    if (alive.alive()) changeFlag(CorsSettingsState::savingFlag, false);
    throw;
  }
}

veyrun::OwnedTask<> CorsSettingsBloc::sendAndStore(KavoDevice* receiver, NTripInfo info) {
  // The choice is captured before the wait: what gets stored is what was on the form at sending,
  // even if the operator edits it meanwhile.
  const CorsStoredChoice choice = storedChoiceOf(state());
  CorsConfig* stores = config();
  auto sent = co_await receiver->setNTrip(info);
  if (sent) {
    // The receiver refusing the settings ("NACK") is a failure the operator must see.
    notify(CorsNotification::of(sent->accepted ? CorsNotificationType::setCorsSuccess
                                               : CorsNotificationType::setCorsFail));
  } else {
    // No answer in time gets its own message; other errors share the one used for a refusal.
    notify(CorsNotification::of(sent.error().code.type == ErrorType::timeout
                                    ? CorsNotificationType::setCorsTimeout
                                    : CorsNotificationType::setCorsFail));
  }
  // Lowered before storing starts, so the form is not held up by the store. A missing
  // configuration affects the storing alone, as the receiver's result has already been reported.
  changeFlag(CorsSettingsState::savingFlag, false);
  if (!stores) {
    qCWarning(corsSettingsLog) << "no CORS configuration: the settings are not stored";
    co_return;
  }
  veyrun::detach(storeCorsChoice(stores, choice, &corsSettingsLog));
}

}  // namespace kavo
