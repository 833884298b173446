#include "kavo/ui/settings/cors/CorsSettingFormState.h"

#include <QVariantMap>

#include "kavo/generated/l10n/S.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/settings/cors/MountPointDialogs.h"

namespace kavo::cors_settings {
namespace {

const QUrl selectContent(QStringLiteral("../settings/cors/MountPointSelectContent.qml"));
const QUrl historyContentSource(
    QStringLiteral("../settings/cors/MountPointHistorySelectContent.qml"));

}  // namespace

CorsSettingFormState::CorsSettingFormState(Deps given, QObject* parent)
    : QObject(parent), deps(std::move(given)), ntripStatus(deps.receivers) {
  states = bloc().listenState([this](const CorsSettingsState& state) { onState(state); });
  notices = bloc().listenNotice([this](const CorsNotification& notice) { onNotice(notice); });
  bloc().add(cors::Initialize{});
}

CorsSettingFormState::~CorsSettingFormState() {
  states = {};
  notices = {};
  ntripStatus.close();
  bloc().close();
  if (selectDialog || historyContent) deps.modal.close();
}

QVariantList CorsSettingFormState::serverItems() const {
  QVariantList items{QVariantMap{{QStringLiteral("value"), -1},
                                 {QStringLiteral("text"), l10n::S::current().custom()},
                                 {QStringLiteral("add"), true}}};
  const auto& servers = bloc().state().servers;
  for (int i = 0; i < static_cast<int>(servers.size()); ++i) {
    items.append(QVariantMap{{QStringLiteral("value"), i},
                             {QStringLiteral("text"), servers[i].name},
                             {QStringLiteral("add"), false}});
  }
  return items;
}

QString CorsSettingFormState::currentServerName() const {
  const auto& current = bloc().state().currentServer;
  return current ? current->name : QString();
}

QString CorsSettingFormState::addressText() const {
  const auto& state = bloc().state();
  return state.address.value() + QStringLiteral(":") + QString::number(state.port.value());
}

QString CorsSettingFormState::accountHint() const {
  return l10n::S::current().corsInputValidLength(2);
}

bool CorsSettingFormState::manualMode() const {
  return bloc().state().mountPointInputMode == MountPointInputMode::manual;
}

QString CorsSettingFormState::selectedMountPoint() const {
  const auto& selected = bloc().state().sourceSelected;
  return selected ? selected->mountPoint().value_or(QString()) : QString();
}

bool CorsSettingFormState::canSave() const {
  return !bloc().state().isSaving() && bloc().state().isValidForm();
}

void CorsSettingFormState::chooseServer(int value) {
  if (value < 0) {
    if (deps.openServerAdd) deps.openServerAdd();
    Q_EMIT stateChanged();  // the drop-down shows the current server again
    return;
  }
  const auto& servers = bloc().state().servers;
  if (value >= static_cast<int>(servers.size())) return;
  bloc().add(cors::ServerChanged{servers[value]});
}

void CorsSettingFormState::editUsername(const QString& text) {
  usernameField = text;
  Q_EMIT fieldsChanged();
  bloc().add(cors::ServerUsernameChanged{text});
}

void CorsSettingFormState::editPassword(const QString& text) {
  passwordField = text;
  Q_EMIT fieldsChanged();
  bloc().add(cors::ServerPasswordChanged{text});
}

void CorsSettingFormState::chooseMode(bool manual) {
  bloc().add(cors::MountPointInputModeChanged{manual ? MountPointInputMode::manual
                                                     : MountPointInputMode::auto_});
}

void CorsSettingFormState::editMountPoint(const QString& text) {
  mountPointField = text;
  Q_EMIT fieldsChanged();
  bloc().add(cors::MountPointInputChanged{text});
}

void CorsSettingFormState::tapSelect() {
  if (bloc().state().sourceSelected) {
    showMountPointDialog();
  } else {
    refresh();
  }
}

void CorsSettingFormState::refresh() {
  if (isGetting()) return;
  bloc().add(cors::GetSourceNode{});
}

void CorsSettingFormState::save() {
  if (!canSave()) return;
  bloc().add(cors::SaveCorsSettings{});
}

void CorsSettingFormState::openHistory() {
  auto selection = std::make_shared<QString>(mountPointField);
  auto* content = new MountPointHistorySelectContentState(
      deps.configs, *selection, [selection](const QString& name) { *selection = name; }, this);
  historyContent = content;
  showMessageDialog(
      deps.modal, l10n::S::current().history(), bound([this, selection] {
        bloc().add(cors::MountPointInputChanged{*selection});
        deps.modal.close();
      }),
      MessageDialog::Options{.barrierDismissible = true,
                             .contentSource = historyContentSource,
                             .contentProperties = {{QStringLiteral("content"),
                                                    QVariant::fromValue<QObject*>(content)}},
                             .onCancel = {}});
  // The content goes with the dialog.
  QObject::connect(&deps.modal, &ModalLayer::changed, content, [content, this] {
    if (!deps.modal.active() || deps.modal.properties().isEmpty()) content->deleteLater();
  });
}

void CorsSettingFormState::showMountPointDialog() {
  const auto& state = bloc().state();
  auto pick = std::make_shared<std::optional<MountPointInfo>>(state.sourceSelected);
  auto* content = new MountPointSelectContentState(
      state.source, state.sourceSelected, [pick](const MountPointInfo& row) { *pick = row; }, this);
  selectDialog = content;
  showMessageDialog(
      deps.modal, l10n::S::current().mountPoint(), bound([this, pick] {
        if (*pick) bloc().add(cors::SourceNodeChanged{**pick});
        deps.modal.close();
      }),
      MessageDialog::Options{.barrierDismissible = true,
                             .contentSource = selectContent,
                             .contentProperties = {{QStringLiteral("content"),
                                                    QVariant::fromValue<QObject*>(content)}},
                             .onCancel = {}});
  QObject::connect(&deps.modal, &ModalLayer::changed, content, [content, this] {
    if (!deps.modal.active() || deps.modal.properties().isEmpty()) content->deleteLater();
  });
}

void CorsSettingFormState::onState(const CorsSettingsState& state) {
  // A choice from the history or restored settings shows in the manual field.
  if (state.mountPointInputMode == MountPointInputMode::manual &&
      mountPointField != state.mountPoint().value_or(QString())) {
    mountPointField = state.mountPoint().value_or(QString());
    Q_EMIT fieldsChanged();
  }
  Q_EMIT stateChanged();
}

void CorsSettingFormState::onNotice(const CorsNotification& notice) {
  const l10n::S s = l10n::S::current();
  switch (notice.type) {
    case CorsNotificationType::noDevice:
      showToast(deps.toasts, s.noDevice(), HintLevel::warning);
      break;
    case CorsNotificationType::setCorsSuccess:
      showToast(deps.toasts, s.commandSuccess(), HintLevel::normal);
      break;
    case CorsNotificationType::setCorsFail:
      showToast(deps.toasts, s.commandSendError(), HintLevel::error);
      break;
    case CorsNotificationType::setCorsTimeout:
      showToast(deps.toasts, s.commandTimeout(), HintLevel::warning);
      break;
    case CorsNotificationType::getSourceNodeTimeout:
      break;
    case CorsNotificationType::getSourceNodeSuccess:
      if (bloc().state().sourceSelected) showMountPointDialog();
      break;
    case CorsNotificationType::account:
      if (notice.account) {
        usernameField = notice.account->username;
        passwordField = notice.account->password;
        Q_EMIT fieldsChanged();
      }
      break;
  }
}

}  // namespace kavo::cors_settings
