/*
 * Keeps the feedback text within its limits, posts it as a URL-encoded form and shows the outcome
 * as a toast. confirm() starts the request and a timer; the timer merely aborts the request, so
 * answers and time-outs both end in finish(). The busy flag spans that whole time and holds back a
 * second submission. Success closes the page, while a failure leaves page and text for another
 * try.
 */
#include "ui/my/feedback/FeedbackController.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "app/Global.h"
#include "app/Messages.h"
#include "flavors/Flavor.h"
#include "kavo/common/log/LogRedaction.h"
#include "route/Navigator.h"
#include "ui/my/feedback/FeedbackAnswer.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(feedbackLog, "veyrun.ui.feedback")

QByteArray field(const char* name, const std::optional<QString>& value) {
  QByteArray out(name);
  // An unset and an empty value look the same, as in "phone"; a value of "a&b" becomes "=a%26b"
  // after the name.
  if (!value || value->isEmpty()) return out;
  return out + '=' + QUrl::toPercentEncoding(*value);
}

QString editionName() {
  switch (F::appFlavor()) {
    case Flavor::VEYRUN:
      return QStringLiteral("Flavor.VEYRUN");
    case Flavor::Pimra:
      return QStringLiteral("Flavor.Pimra");
    case Flavor::factory:
      return QStringLiteral("Flavor.factory");
  }
  return {};
}

}  // namespace

FeedbackSettings FeedbackSettings::fromPreferences(const Preferences& preferences) {
  return {.baseUrl = baseUrlPreference.read(preferences),
          .timeout = std::chrono::milliseconds(timeoutPreference.read(preferences))};
}

FeedbackController::FeedbackController(Deps deps, QObject* parent)
    : QObject(parent), deps(std::move(deps)) {}

FeedbackController::~FeedbackController() {
  // The timer's callback captures this, so it must not outlive the controller.
  if (timeout) deps.timers.cancel(*timeout);
  if (reply) {
    // The page ended its own request: the abort's finished signal must not reach finish().
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
  }
}

QString FeedbackController::hint() const {
  return Messages::text("corsInputValidLength",
                        QStringLiteral("Need ≥ %1 Characters").arg(minLength), {minLength});
}

void FeedbackController::setState(State next) {
  if (next == state) return;
  state = std::move(next);
  Q_EMIT stateChanged();
}

// Lines are newlines plus one: 49 newlines make 50 lines and pass, 50 are refused. Length is
// counted in UTF-16 units, so an emoji can take two or more of the 500.
bool FeedbackController::setText(const QString& text) {
  // A refused edit changes nothing: the field puts the kept text back itself.
  if (text.size() > maxChars || text.count(QLatin1Char('\n')) + 1 > maxLines) return false;
  State next = state;
  next.typed = text;
  setState(std::move(next));
  return true;
}

QByteArray FeedbackController::formBody(const QString& text, const std::optional<QString>& phone,
                                        const std::optional<QString>& email) {
  // The edition goes in as the description's first line, so "Too slow" may be sent as
  // "description=Flavor.factory%0AToo%20slow".
  return field("type", QStringLiteral("veyrun app")) + '&' +
         field("description", editionName() + QLatin1Char('\n') + text) + '&' +
         field("phone", phone) + '&' + field("email", email);
}

void FeedbackController::setBusy(bool value) {
  State next = state;
  next.busy = value;
  setState(std::move(next));
}

void FeedbackController::confirm() {
  // Checked here as well as in the page, since a second request would overwrite reply and timeout
  // while the first still needs them.
  if (!canSend()) return;
  setBusy(true);
  const auto& user = deps.global.user();
  std::optional<QString> phone;
  std::optional<QString> email;
  if (user) {
    phone = user->phone;
    email = user->email;
  }
  QNetworkRequest request(QUrl(deps.settings.baseUrl + QStringLiteral("/bug/submitSuggestion")));
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded;charset=utf-8"));
  reply = deps.network.post(request, formBody(state.typed, phone, email));
  // The callbacks capture this pointer, so each acts on the request it was made for.
  QNetworkReply* sent = reply;
  connect(sent, &QNetworkReply::finished, this, [this, sent] { finish(sent); });
  timeout = deps.timers.startSingleShot(deps.settings.timeout, [this, sent] {
    // Cleared before the abort, which emits finished and so runs finish(); that would otherwise
    // cancel a timer that has already fired.
    timeout.reset();
    if (sent->isRunning()) sent->abort();
  });
}

void FeedbackController::fail(const QString& reason) {
  deps.toasts.showToast(QStringLiteral("❌") + reason, ToastLength::long_, ToastPlacement::center);
}

void FeedbackController::finish(QNetworkReply* sent) {
  // Deferred, because this runs inside the reply's own signal and the reply is still read below.
  sent->deleteLater();
  // The handle is emptied as it is cancelled, so the destructor won't cancel it again.
  if (timeout) deps.timers.cancel(*std::exchange(timeout, std::nullopt));
  setBusy(false);
  const QNetworkReply::NetworkError error = sent->error();
  // Qt numbers connection and proxy errors below ContentAccessDenied (201). An HTTP 404 is 203, so
  // it passes on and its body is read like any other answer.
  if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
    // No answer: refused, reset, timed out or aborted by the time-out.
    fail(Messages::text("requestError", "Request Failed"));
    return;
  }
  const QByteArray body = sent->readAll();
  qCInfo(feedbackLog).noquote() << "feedback answer:"
                                << kavo::redactSecrets(QString::fromUtf8(body));
  // A status of 3 shows "Exception: 3"; a body that isn't a JSON object shows just the reader's
  // reason.
  if (const auto read = readFeedbackAnswer(body); !read) {
    const Error<FeedbackRefusal>& refusal = read.error();
    fail(refusal.code == FeedbackRefusal::refused ? QStringLiteral("Exception: ") + refusal.detail
                                                  : refusal.detail);
    return;
  }
  deps.toasts.showToast(QStringLiteral("☺") + Messages::text("requestStatus0", "Successful"),
                        ToastLength::long_, ToastPlacement::center);
  deps.navigator.pop();
}

}  // namespace veyrun
