/*
 * Keeps the APN form's state in step with the receiver and writes the form back to it. Every
 * change goes through onEvent, which either emits a copied state or starts a coroutine for loading
 * or saving. Reports from the receiver's status arrive as DeviceApnChanged and touch only
 * `deviceApn`, so they leave what the user has typed alone. After an accepted save the APN is
 * requested again, and its reply comes back by that same status path.
 */
#include "kavo/ui/settings/apn/ApnSettingsBloc.h"

#include <QCoreApplication>

#include "kavo/rtk/core/RtkConsole.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "utils/Detached.h"
#include "utils/Overloaded.h"

namespace kavo {
std::optional<EmptyValidationError> validateApnName(const QString& text) {
  if (text.isEmpty()) return EmptyValidationError::empty;
  return std::nullopt;
}

// An unset optional keeps the current value, while a set one replaces it even when empty:
// `.username = QString()` clears the username, and leaving `.username` out keeps it.
ApnSettingsState ApnSettingsState::copyWith(const Changes& changes) const {
  ApnSettingsState next = *this;
  if (changes.deviceApn) next.deviceApn = *changes.deviceApn;
  if (changes.apn) next.apn = *changes.apn;
  if (changes.username) next.username = *changes.username;
  if (changes.password) next.password = *changes.password;
  if (changes.apnList) next.apnList = *changes.apnList;
  if (changes.operateState) next.operateState = *changes.operateState;
  return next;
}

ApnSettingsBloc::ApnSettingsBloc(KavoRepository& receivers)
    : StateController(ApnSettingsState{}), receivers(receivers) {
  KavoDevice* device = receivers.device();
  // Without a receiver at this moment no status is followed, even if one connects later.
  if (!device) return;
  statusSubscription = device->status().listen(bound([this](const RtkStatus& status) {
    // The status signals updates of its other parts too; only a network update can bring a new
    // APN.
    if (status.lastUpdated() != RtkStatusPart::NetworkState) return;
    const auto& apn = status.network().apn;
    // ApnInfo's equality leaves the report time out, so a repeated report changes nothing.
    if (apn && !(*apn == state().deviceApn)) add(DeviceApnChanged{*apn});
  }));
}

ApnSettingsBloc::ApnSettingsBloc() : ApnSettingsBloc(KavoRepository::instance()) {}

void ApnSettingsBloc::onEvent(const ApnSettingsEvent& event) {
  std::visit(
      veyrun::Overloaded{
          [this](const Initialize&) { veyrun::detach(initialise()); },
          [this](const SaveCorsSettings&) { veyrun::detach(save()); },
          [this](const DeviceApnChanged& e) { emitState(state().copyWith({.deviceApn = e.apn})); },
          [this](const ApnChanged& e) {
            emitState(state().copyWith({.apn = ApnInput::dirty(e.apn)}));
          },
          [this](const ApnUsernameChanged& e) {
            emitState(state().copyWith({.username = e.username}));
          },
          [this](const ApnPasswordChanged& e) {
            emitState(state().copyWith({.password = e.password}));
          },
          [this](const OperateStateChanged& e) {
            emitState(state().copyWith({.operateState = e.operateState}));
          },
      },
      event);
}

void ApnSettingsBloc::onClose() {
  statusSubscription.cancel();
}

veyrun::OwnedTask<> ApnSettingsBloc::initialise() {
  KavoDevice* device = receivers.device();
  if (!device) co_return;
  const NetworkState& network = device->status().network();
  // The presets need the operator's code and the form needs the reported APN; if either is still
  // unknown the form keeps its initial values.
  if (!network.apn || !network.mccMnc) co_return;
  // A copy, so that nothing after the wait reads through `network`, whose source may have changed
  // by then.
  const ApnInfo apn = *network.apn;
  const QList<ApnData> list = co_await presets(*network.mccMnc);
  emitState(state().copyWith({.deviceApn = apn,
                              .apn = ApnInput::dirty(apn.apn),
                              .username = apn.username,
                              .password = apn.password,
                              .apnList = list}));
}

// Flattens the operator's rows into one preset per profile, in the order received: two rows with
// two and one profiles give three presets, the first two sharing a carrier. Chinese and invalid
// codes give an empty list without any lookup.
veyrun::OwnedTask<QList<ApnData>> ApnSettingsBloc::presets(MccMnc code) {
  if (code.isChina() || !code.isValid()) co_return QList<ApnData>();
  auto rows = co_await receivers.apnReader().getCosaList(code.mcc.value_or(QString()),
                                                         code.mnc.value_or(QString()));
  QList<ApnData> out;
  // Both a failed lookup and one that finds nothing end as an empty list, so the form still loads
  // without presets.
  if (!rows || !*rows) co_return out;
  for (const cosa::CosaItem& row : **rows) {
    for (const cosa::APNInfo& profile : row.apnList) {
      out.append(ApnData{.carrier = row.uiName,
                         .apn = profile.accessPointName,
                         .username = QString(),
                         .password = QString()});
    }
  }
  co_return out;
}

veyrun::OwnedTask<> ApnSettingsBloc::save() {
  KavoDevice* device = receivers.device();
  if (!device) {
    post(ApnNotificationType::noDevice);
    co_return;
  }
  // Adds the saving bit to the flags already set; the bit is taken out again once the outcome is
  // known, whichever it is.
  add(OperateStateChanged{state().operateState.add(ApnSettingsState::savingFlag)});
  const ApnSettingsState& now = state();
  const CommandResult<AckResult> sent =
      co_await device->setApn(now.apn.value(), now.password, now.username);
  // An accepted reply is a success. A reply that is not accepted and a write error both count as
  // failure, and any other error is shown as a timeout. `sent` is tested before `sent.error()`,
  // which is read only when there is no reply.
  if (sent && sent->accepted) {
    post(ApnNotificationType::setSuccess);
    // Detached, so the saving bit is cleared without waiting for the receiver to answer the second
    // request.
    veyrun::detach(refresh());
  } else if (sent || sent.error().code.type == ErrorType::writeError) {
    post(ApnNotificationType::setFail);
  } else {
    post(ApnNotificationType::setTimeout);
  }
  add(OperateStateChanged{state().operateState.remove(ApnSettingsState::savingFlag)});
}

veyrun::OwnedTask<> ApnSettingsBloc::refresh() {
  KavoDevice* device = receivers.device();
  // The receiver may have gone since the save was accepted, so it is looked up afresh.
  if (!device) {
    post(ApnNotificationType::noDevice);
    co_return;
  }
  const CommandResult<ApnInfo> read = co_await device->getApn();
  // The reply reaches the panel through the status; a failure is only traced.
  if (!read) qCDebug(rtkConsole).noquote() << "Apn:getApn:" << read.error().detail;
}

void ApnSettingsBloc::post(ApnNotificationType type) {
  auto deliver = bound([this, type] { notify(type); });
  // The context object is the application, so Qt would run the queued call even after this bloc is
  // gone; the callback is therefore wrapped by `bound` before it is queued.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [deliver = std::move(deliver)] { deliver(); },
      Qt::QueuedConnection);
}

}  // namespace kavo
