/*
 * Connects the settings page to its bloc: user actions become bloc events, and the resulting
 * fields come back through onFields(). The text of the manual mount-point field is also held here,
 * so typing shows at once and a value set elsewhere can replace it. The history dialog takes the
 * same way back, sending its choice as an input event.
 */
#include "kavo/ui/settings/cors/CorsSettingFormState.h"

#include "kavo/generated/l10n/S.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/settings/cors/MountPointDialogs.h"

namespace kavo::cors_settings {
namespace {

const QUrl historyContentSource(
    QStringLiteral("../settings/cors/MountPointHistorySelectContent.qml"));

}  // namespace

// Moving the bloc and the callback out of the argument leaves its references usable for the
// members below. The status controller is a member, built after the base, so it is handed over in
// the body. start() comes last, when the onFields() override and the fields it uses are ready.
CorsSettingFormState::CorsSettingFormState(Deps given, QObject* parent)
    : CorsFormModel(CorsFormModel::Deps{.control = std::move(given.bloc),
                                        .toasts = given.toasts,
                                        .modal = given.modal,
                                        .openServerAdd = std::move(given.openServerAdd)},
                    parent),
      configs(given.configs),
      ntripStatus(given.receivers) {
  setStatus(&ntripStatus);
  start();
}

// Ends the status subscription before any member or the base is torn down.
CorsSettingFormState::~CorsSettingFormState() {
  ntripStatus.close();
}

bool CorsSettingFormState::manualMode() const {
  return fields().mountPointInputMode == MountPointInputMode::manual;
}

// Empty both when no row is selected and when the selected row has no mount point.
QString CorsSettingFormState::selectedMountPoint() const {
  const auto& selected = fields().sourceSelected;
  return selected ? selected->mountPoint().value_or(QString()) : QString();
}

void CorsSettingFormState::chooseMode(bool manual) {
  bloc().add(cors::MountPointInputModeChanged{manual ? MountPointInputMode::manual
                                                     : MountPointInputMode::auto_});
}

// The field is set before the event goes out, so when the same text returns through onFields() it
// compares equal and causes no second signal.
void CorsSettingFormState::editMountPoint(const QString& text) {
  mountPointField = text;
  Q_EMIT fieldsChanged();
  bloc().add(cors::MountPointInputChanged{text});
}

void CorsSettingFormState::tapSelect() {
  selectOrFetch();
}

void CorsSettingFormState::openHistory() {
  // Shared by two callbacks: a tap in the dialog overwrites it, and the dialog's own callback
  // reads it. It starts as the current text, so going on without a tap sends that text again.
  auto selection = std::make_shared<QString>(mountPointField);
  auto* content = new MountPointHistorySelectContentState(
      configs, *selection, [selection](const QString& name) { *selection = name; }, this);
  historyContent = content;
  showContentDialog(l10n::S::current().history(), historyContentSource, content, [this, selection] {
    bloc().add(cors::MountPointInputChanged{*selection});
    modal().close();
  });
}

// In automatic mode the typed text is left alone, so it is not overwritten by the mount point of a
// selected row. The base still handles the state in both modes.
void CorsSettingFormState::onFields(const CorsFormFields& state) {
  // A choice from the history or restored settings shows in the manual field.
  if (state.mountPointInputMode == MountPointInputMode::manual &&
      mountPointField != state.mountPoint().value_or(QString())) {
    mountPointField = state.mountPoint().value_or(QString());
    Q_EMIT fieldsChanged();
  }
  CorsFormModel::onFields(state);
}

}  // namespace kavo::cors_settings
