#include "ui/settings/rtk/CorsSettingForm.h"

#include <QVariantMap>

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/settings/cors/MountPointDialogs.h"

namespace veyrun {
namespace {

// The module's picker content, relative to its message dialog.
const QUrl pickerSource(QStringLiteral("../settings/cors/MountPointSelectContent.qml"));

}  // namespace

CorsSettingFormState::CorsSettingFormState(Deps given, QObject* parent)
    : QObject(parent), deps(std::move(given)) {
  if (deps.makeStatus) statusPanel = deps.makeStatus(this);
  states = bloc().listenState([this](const RtkSettingsState&) { Q_EMIT stateChanged(); });
  notices = bloc().listenNotice([this](const CorsNotification& notice) { onNotice(notice); });
  bloc().add(rtk_settings::Initialize{});
}

CorsSettingFormState::~CorsSettingFormState() {
  states = {};
  notices = {};
  bloc().close();
  if (pickerContent) deps.modal.close();
}

QVariantList CorsSettingFormState::serverItems() const {
  QVariantList items{QVariantMap{{QStringLiteral("value"), -1},
                                 {QStringLiteral("text"), kavo::l10n::S::current().custom()},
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
  return kavo::l10n::S::current().corsInputValidLength(2);
}

QString CorsSettingFormState::mountPoint() const {
  return bloc().state().mountPoint().value_or(QString());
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
  bloc().add(rtk_settings::ServerChanged{servers[value]});
}

void CorsSettingFormState::editUsername(const QString& text) {
  usernameField = text;
  Q_EMIT fieldsChanged();
  bloc().add(rtk_settings::ServerUsernameChanged{text});
}

void CorsSettingFormState::editPassword(const QString& text) {
  passwordField = text;
  Q_EMIT fieldsChanged();
  bloc().add(rtk_settings::ServerPasswordChanged{text});
}

void CorsSettingFormState::tapMountPoint() {
  if (bloc().state().sourceSelected) {
    showMountPointDialog();
  } else {
    refresh();
  }
}

void CorsSettingFormState::refresh() {
  if (isGetting()) return;
  bloc().add(rtk_settings::GetSourceNode{});
}

void CorsSettingFormState::save() {
  if (!canSave()) return;
  bloc().add(rtk_settings::RtkSaveCorsSettings{});
}

void CorsSettingFormState::showMountPointDialog() {
  const auto& state = bloc().state();
  auto pick = std::make_shared<std::optional<kavo::MountPointInfo>>(state.sourceSelected);
  auto* content = new kavo::MountPointSelectContentState(
      state.source, state.sourceSelected, [pick](const kavo::MountPointInfo& row) { *pick = row; },
      this);
  pickerContent = content;
  kavo::showMessageDialog(
      deps.modal, kavo::l10n::S::current().mountPoint(), bound([this, pick] {
        if (*pick) bloc().add(rtk_settings::RtkSourceNodeChanged{**pick});
        deps.modal.close();
      }),
      kavo::MessageDialog::Options{.barrierDismissible = true,
                                   .contentSource = pickerSource,
                                   .contentProperties = {{QStringLiteral("content"),
                                                          QVariant::fromValue<QObject*>(content)}},
                                   .onCancel = {}});
  // The content goes with the dialog.
  QObject::connect(&deps.modal, &kavo::ModalLayer::changed, content, [content, this] {
    if (!deps.modal.active() || deps.modal.properties().isEmpty()) content->deleteLater();
  });
}

void CorsSettingFormState::onNotice(const CorsNotification& notice) {
  const kavo::l10n::S s = kavo::l10n::S::current();
  switch (notice.type) {
    case RtkCorsNotificationType::noDevice:
      kavo::showToast(deps.toasts, s.noDevice(), kavo::HintLevel::warning);
      break;
    case RtkCorsNotificationType::setCorsSuccess:
      kavo::showToast(deps.toasts, s.commandSuccess(), kavo::HintLevel::normal);
      break;
    case RtkCorsNotificationType::setCorsFail:
      kavo::showToast(deps.toasts, s.commandSendError(), kavo::HintLevel::error);
      break;
    case RtkCorsNotificationType::setCorsTimeout:
      kavo::showToast(deps.toasts, s.commandTimeout(), kavo::HintLevel::warning);
      break;
    case RtkCorsNotificationType::getSourceNodeTimeout:
      break;
    case RtkCorsNotificationType::getSourceNodeSuccess:
      if (bloc().state().sourceSelected) showMountPointDialog();
      break;
    case RtkCorsNotificationType::account:
      if (notice.account) {
        usernameField = notice.account->username;
        passwordField = notice.account->password;
        Q_EMIT fieldsChanged();
      }
      break;
  }
}

}  // namespace veyrun
