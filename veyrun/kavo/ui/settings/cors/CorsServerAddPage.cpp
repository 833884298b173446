/*
 * Backs the page that edits the stored casters, using two controllers: one holds and checks the
 * entry being typed, the other holds the stored list and deletes from it. Each field is kept here
 * as text and passed on to the first controller, which decides whether the entry can be added.
 * Tapping a stored server sends its values through the same edit methods, and the outcomes of both
 * controllers end in one handler.
 */
#include "kavo/ui/settings/cors/CorsServerAddPage.h"

#include <QPointer>
#include <QVariantMap>

#include "kavo/generated/l10n/S.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"

namespace kavo {
namespace {

const QUrl textContent(QStringLiteral("../settings/cors/CorsTextContent.qml"));

}  // namespace

veyrun::PageSpec CorsServerAddPage::route(const QUrl& root) {
  return {root.resolved(QUrl(QStringLiteral("kavo/ui/settings/cors/CorsServerAddPage.qml"))),
          {{QStringLiteral("slideInMilliseconds"), slideInMilliseconds}}};
}

namespace server_add {

CorsSettingFormState::CorsSettingFormState(Deps given, QObject* parent)
    : QObject(parent), deps(given), add(given.configs), list(given.configs) {
  // The subscriptions are declared after both controllers in the class, so they are destroyed
  // before them.
  addResults = add.listenNotice([this](AddNotification result) { onResult(result); });
  listResults = list.listenNotice([this](AddNotification result) { onResult(result); });
  listStates =
      list.listenState([this](const std::vector<CorsServer>&) { Q_EMIT serversChanged(); });
}

CorsSettingFormState::~CorsSettingFormState() {
  add.close();
  list.close();
}

QVariantList CorsSettingFormState::servers() const {
  QVariantList out;
  for (const CorsServer& server : list.state()) {
    out.append(QVariantMap{{QStringLiteral("name"), server.name},
                           {QStringLiteral("detail"),
                            server.host + QStringLiteral("  ") + QString::number(server.port)}});
  }
  return out;
}

void CorsSettingFormState::editLabel(const QString& text) {
  label = text;
  add.setName(text);
  Q_EMIT fieldsChanged();
}

void CorsSettingFormState::editHost(const QString& text) {
  host = text;
  add.setHost(text);
  Q_EMIT fieldsChanged();
}

void CorsSettingFormState::editPort(const QString& text) {
  QString digits;
  // Only ASCII digits pass: "21a01" becomes "2101" and "-80" becomes "80". The signal goes out
  // even when the stored port is unchanged, so a field showing a rejected character can read the
  // filtered text again.
  for (const QChar c : text) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
  }
  port = digits;
  add.setPort(digits);
  Q_EMIT fieldsChanged();
}

void CorsSettingFormState::tapServer(int index) {
  const auto& all = list.state();
  if (index < 0 || index >= static_cast<int>(all.size())) return;
  const CorsServer server = all[index];
  // Going through the edit methods keeps the shown texts and the add controller's values the same.
  editLabel(server.name);
  editHost(server.host);
  editPort(QString::number(server.port));
}

void CorsSettingFormState::askDelete(int index) {
  const auto& all = list.state();
  // The rule that the last server stays is checked here too, as QML can call this whatever its
  // button shows.
  if (!canDelete() || index < 0 || index >= static_cast<int>(all.size())) return;
  const CorsServer server = all[index];
  showMessageDialog(
      deps.modal, l10n::S::current().delete_(), bound([this, name = server.name] {
        list.deleteServer(name);
        deps.modal.close();
      }),
      MessageDialog::Options{
          .barrierDismissible = true,
          .contentSource = textContent,
          .contentProperties = {{QStringLiteral("text"), server.name + QStringLiteral("\n") +
                                                             server.host + QStringLiteral("  ") +
                                                             QString::number(server.port)}},
          .onCancel = {}});
}

void CorsSettingFormState::addServer() {
  add.addServer();
}

void CorsSettingFormState::onResult(AddNotification result) {
  const l10n::S s = l10n::S::current();
  // Additions and deletions share these two messages, and each result other than success counts as
  // a failure.
  if (result == AddNotification::success) {
    showToast(deps.toasts, s.saveSuccess(), HintLevel::normal);
  } else {
    showToast(deps.toasts, s.commandFailure(), HintLevel::error);
  }
}

}  // namespace server_add
}  // namespace kavo
