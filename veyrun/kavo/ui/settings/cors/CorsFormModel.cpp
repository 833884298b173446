/*
 * Stands between a CORS form's view and its controller. The view's calls become requests, and
 * their effects come back through two subscriptions: states make the view read its properties
 * again, while notices become toasts, the mount-point dialog or the account texts. Those account
 * texts are kept here beside the controller's own copy and have their own change signal. A
 * dialog's content is tied to the modal layer, so it goes when the layer moves on or the form
 * closes it.
 */
#include "kavo/ui/settings/cors/CorsFormModel.h"

#include <QVariantMap>

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"

namespace kavo {
namespace {

// The dialog's content, relative to the module's message dialog.
const QUrl selectContentSource(QStringLiteral("../settings/cors/MountPointSelectContent.qml"));

}  // namespace

CorsFormModel::CorsFormModel(Deps given, QObject* parent)
    : QObject(parent), deps(std::move(given)) {}

// The subscriptions are dropped first, so closing the controller cannot call back into a form that
// is being destroyed. The content pointer turns null once its object is deleted, so the modal
// layer is closed only while content shown by this form still exists.
CorsFormModel::~CorsFormModel() {
  states = {};
  notices = {};
  deps.control->closeForm();
  if (modalContent) deps.modal.close();
}

void CorsFormModel::start() {
  // Both subscriptions must be in place before Initialize is requested, or states and notices from
  // the start could be missed.
  states = control().listenFields([this](const CorsFormFields& state) { onFields(state); });
  notices = control().listenNotices([this](const CorsNotification& notice) { onNotice(notice); });
  control().request(cors::Initialize{});
}

void CorsFormModel::onFields(const CorsFormFields&) {
  Q_EMIT stateChanged();
}

QVariantList CorsFormModel::serverItems() const {
  QVariantList items{QVariantMap{{QStringLiteral("value"), -1},
                                 {QStringLiteral("text"), l10n::S::current().custom()},
                                 {QStringLiteral("add"), true}}};
  // The value is the index into the servers, not the row in this list: with two servers the rows
  // carry -1, 0 and 1. chooseServer relies on that.
  const auto& servers = fields().servers;
  for (int i = 0; i < static_cast<int>(servers.size()); ++i) {
    items.append(QVariantMap{{QStringLiteral("value"), i},
                             {QStringLiteral("text"), servers[i].name},
                             {QStringLiteral("add"), false}});
  }
  return items;
}

QString CorsFormModel::currentServerName() const {
  const auto& current = fields().currentServer;
  return current ? current->name : QString();
}

QString CorsFormModel::addressText() const {
  const auto& state = fields();
  return state.address.value() + QStringLiteral(":") + QString::number(state.port.value());
}

QString CorsFormModel::accountHint() const {
  return l10n::S::current().corsInputValidLength(2);
}

bool CorsFormModel::canSave() const {
  return !fields().isSaving() && control().isValidForm();
}

void CorsFormModel::chooseServer(int value) {
  if (value < 0) {
    if (deps.openServerAdd) deps.openServerAdd();
    Q_EMIT stateChanged();  // the drop-down shows the current server again
    return;
  }
  const auto& servers = fields().servers;
  // An index beyond the current list is dropped: with two servers, 0 and 1 pass and 2 is ignored.
  if (value >= static_cast<int>(servers.size())) return;
  control().request(cors::ServerChanged{servers[value]});
}

void CorsFormModel::editUsername(const QString& text) {
  // The text is stored and announced before the request, so the field does not wait for the
  // controller's next state.
  usernameField = text;
  Q_EMIT fieldsChanged();
  control().request(cors::ServerUsernameChanged{text});
}

void CorsFormModel::editPassword(const QString& text) {
  passwordField = text;
  Q_EMIT fieldsChanged();
  control().request(cors::ServerPasswordChanged{text});
}

void CorsFormModel::selectOrFetch() {
  // Without a chosen row only the fetch starts here; onNotice opens the dialog when the fetch
  // reports success and a row is chosen by then.
  if (fields().sourceSelected) {
    showMountPointDialog();
  } else {
    refresh();
  }
}

void CorsFormModel::refresh() {
  if (isGetting()) return;
  control().request(cors::GetSourceNode{});
}

void CorsFormModel::save() {
  // Checked again here because QML can call this whatever its button shows.
  if (!canSave()) return;
  control().request(cors::SaveCorsSettings{});
}

void CorsFormModel::showContentDialog(const QString& title, const QUrl& source, QObject* content,
                                      std::function<void()> onConfirm) {
  modalContent = content;
  showMessageDialog(
      deps.modal, title, bound(std::move(onConfirm)),
      MessageDialog::Options{.barrierDismissible = true,
                             .contentSource = source,
                             .contentProperties = {{QStringLiteral("content"),
                                                    QVariant::fromValue<QObject*>(content)}},
                             .onCancel = {}});
  // The content is also the connection's context, so the connection ends with it. It is deleted
  // once the layer is inactive or has no properties left. deleteLater keeps it alive until control
  // is back in the event loop, so a handler still running on it can finish.
  QObject::connect(&deps.modal, &ModalLayer::changed, content, [content, this] {
    if (!deps.modal.active() || deps.modal.properties().isEmpty()) content->deleteLater();
  });
}

void CorsFormModel::showMountPointDialog() {
  const auto& state = fields();
  // The choice is shared by the two callbacks, which outlive this method. It starts as the current
  // row, so confirming without a new pick requests that same row, and dismissing the dialog leaves
  // the form's selection as it was.
  auto pick = std::make_shared<std::optional<MountPointInfo>>(state.sourceSelected);
  auto* content = new MountPointSelectContentState(
      state.source, state.sourceSelected, [pick](const MountPointInfo& row) { *pick = row; }, this);
  selectContent = content;
  showContentDialog(l10n::S::current().mountPoint(), selectContentSource, content, [this, pick] {
    if (*pick) control().request(cors::SourceNodeChanged{**pick});
    deps.modal.close();
  });
}

void CorsFormModel::onNotice(const CorsNotification& notice) {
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
      // When the table comes back empty and no row was chosen before, the selection stays unset
      // and no dialog opens.
      if (fields().sourceSelected) showMountPointDialog();
      break;
    case CorsNotificationType::account:
      // The controller adds both values to its own events before it sends this notice, so they are
      // only shown here and not requested back. They replace whatever the fields held.
      if (notice.account) {
        usernameField = notice.account->username;
        passwordField = notice.account->password;
        Q_EMIT fieldsChanged();
      }
      break;
  }
}

}  // namespace kavo
