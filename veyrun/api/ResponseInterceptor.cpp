/*
 * Turns an HTTP answer into a ResultData by the "status" number inside its JSON body, and reports
 * failures to the log and the user. onRequest() adds the token before sending; afterwards either
 * onResponse() or onError() handles the outcome. onResponse() decodes the body, reads the envelope
 * and then succeeds, ends the login or passes a refusal to handleError(). The hooks in deps may be
 * unset and are tested before use.
 */
#include "api/ResponseInterceptor.h"

#include <cmath>

#include <QJsonDocument>
#include <QJsonParseError>

#include "app/Messages.h"
#include "slam/service/SlamAddress.h"
#include "utils/WholeNumber.h"
#include "utils/log/LogUtils.h"

namespace veyrun::api {
namespace {

const QString interceptorTag = QStringLiteral("ResponseInterceptor");

// The catalogue texts of the refusals the services name by status.
std::optional<QString> statusText(int status) {
  switch (status) {
    case 80:
      return Messages::text("requestStatus80", "SMS has already been sent");
    case 81:
      return Messages::text("requestStatus81", "Incorrect verification code");
    case 90:
      return Messages::text("requestStatus90", "This user already exists");
    case 100:
      return Messages::text("requestStatus100", "User does not exist");
    case 101:
      return Messages::text("requestStatus101",
                            "Too many failed attempts. Please try again after 5 minutes");
    case 110:
      return Messages::text("requestStatus110",
                            "The new password cannot be the same as the old password");
    case 111:
      return Messages::text("requestStatus111", "The password cannot be less than 6 characters");
    case 112:
      return Messages::text("requestStatus112", "Wrong old password");
    default:
      return std::nullopt;
  }
}

// The envelope's "status" and "message", or why they cannot be read.
struct Envelope {
  // -1 stands for no readable status; it matches no entry of the table and so ends as a refusal.
  int status = -1;
  std::optional<QString> message;
  std::optional<QString> error;
};

Envelope readEnvelope(const QVariant& body) {
  // A plain text counts as the message itself: an HTTP 200 with the body "busy" becomes a refusal
  // that may show "busy".
  if (body.typeId() == QMetaType::QString) return {-1, body.toString(), std::nullopt};
  // An empty body decodes to a null variant and is refused here, as a list is.
  if (body.typeId() != QMetaType::QVariantMap) {
    return {-1, std::nullopt, QStringLiteral("the answer is not an object")};
  }
  const QVariantMap object = body.toMap();
  Envelope envelope;
  const QVariant message = object.value(QStringLiteral("message"));
  if (message.typeId() == QMetaType::QString) {
    envelope.message = message.toString();
  } else if (message.isValid() && !message.isNull()) {
    envelope.error = QStringLiteral("\"message\" is not a text");
  }
  const QVariant status = object.value(QStringLiteral("status"));
  if (!status.isValid() || status.isNull()) {
    envelope.status = -1;
  } else if (status.typeId() == QMetaType::Double || status.typeId() == QMetaType::LongLong ||
             status.typeId() == QMetaType::Int) {
    const double number = status.toDouble();
    // The bound keeps the number inside the range of int before it is converted: 3e9 is an error,
    // not a wrapped value.
    const auto whole = std::abs(number) <= 1e9 ? wholeNumber<int>(number) : std::nullopt;
    if (!whole) {
      envelope.error = QStringLiteral("\"status\" is not an integer");
    } else {
      envelope.status = *whole;
    }
  } else {
    // A status in quotes, such as "0", is an error too, not a success.
    envelope.error = QStringLiteral("\"status\" is not an integer");
  }
  return envelope;
}

// Reads the message by itself, because readEnvelope() can fail on the status alone:
// {"status":"0","message":"ok"} still yields "ok".
std::optional<QString> bodyMessage(const QVariant& body) {
  if (body.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariant message = body.toMap().value(QStringLiteral("message"));
  if (message.typeId() != QMetaType::QString) return std::nullopt;
  return message.toString();
}

}  // namespace

ResponseInterceptors::ResponseInterceptors(const CloudDeps& deps) : deps(deps) {}

void ResponseInterceptors::setRoutePusher(std::function<void(const QString&)> pusher) {
  pushRoute = std::move(pusher);
}

void ResponseInterceptors::onRequest(CloudRequest& request) const {
  request.headers["token"] = tokenFor(request);
}

// The two empty answers differ: no value, for an airport request without a token, leaves the
// header out, while the empty text for any other base sends it empty.
std::optional<QString> ResponseInterceptors::tokenFor(const CloudRequest& request) const {
  if (deps.airportUrl && request.baseUrl == deps.airportUrl()) {
    return deps.token ? deps.token() : std::nullopt;
  }
  return QString();
}

// Requests to scanner bases stay silent even with showErrMsg set; only the end of a login ignores
// this test.
bool ResponseInterceptors::mayToast(const CloudRequest& request) const {
  return request.showErrMsg && !isSlamService(request.baseUrl, deps.slam);
}

QVariant ResponseInterceptors::decodeBody(const QByteArray& body) {
  if (body.isEmpty()) return {};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  if (error.error == QJsonParseError::NoError) {
    if (document.isObject()) return document.object().toVariantMap();
    if (document.isArray()) return document.array().toVariantList();
  }
  // Broken JSON and bare values such as 5 end up here as text.
  return QString::fromUtf8(body);
}

ResultData ResponseInterceptors::onResponse(const CloudResponse& response,
                                            const CloudRequest& request) const {
  const QVariant body = decodeBody(response.body);
  // Other 2xx answers count as failures without a toast: a 204 gives code 204 and isSuccess false.
  if (response.status != 200 && response.status != 201) {
    return {.data = body,
            .isSuccess = false,
            .code = response.status,
            .headers = response.headers,
            .message = QString()};
  }
  const Envelope envelope = readEnvelope(body);
  // Only logged, not shown. The code here is the HTTP status.
  if (envelope.error) {
    LogUtils::e(interceptorTag, QStringLiteral("onResponse"),
                QStringLiteral("ResponseError====") + *envelope.error + QStringLiteral("****") +
                    request.path);
    return {.data = body,
            .isSuccess = false,
            .code = response.status,
            .headers = response.headers,
            .message = bodyMessage(body)};
  }
  switch (envelope.status) {
    case 0:
    case 2:
      // The code is 200 for an HTTP 201 as well.
      return {.data = body,
              .isSuccess = true,
              .code = 200,
              .headers = response.headers,
              .message = envelope.message};
    case 999: {
      ResultData ended{.data = body,
                       .isSuccess = false,
                       .code = 200,
                       .headers = response.headers,
                       .message = envelope.message};
      endLogin();
      return ended;
    }
    default:
      break;
  }
  // The catalogue text wins over the service's: status 112 gives the requestStatus112 text
  // whatever the message was. Status 7 keeps the service's message, and without one there is no
  // toast.
  const std::optional<QString> catalogue = statusText(envelope.status);
  return handleError(response, body, request, catalogue ? catalogue : envelope.message);
}

ResultData ResponseInterceptors::handleError(const CloudResponse& response, const QVariant& body,
                                             const CloudRequest& request,
                                             std::optional<QString> message) const {
  // Shown before the message is moved into the result.
  if (message && mayToast(request) && deps.toast) deps.toast(*message);
  // The code is 200 even for a refusal, so callers must test isSuccess; the service's own status
  // stays readable in data.
  return {.data = body,
          .isSuccess = false,
          .code = 200,
          .headers = response.headers,
          .message = std::move(message)};
}

void ResponseInterceptors::endLogin() const {
  // Whatever the request asked: an ended login is always shown and always ends.
  if (deps.toast) {
    deps.toast(Messages::text("httpErrorTokenInvalid", "Invalid or expired token"));
  }
  if (pushRoute) pushRoute(QStringLiteral("/login"));
  if (deps.logOut) deps.logOut();
}

void ResponseInterceptors::onError(const HttpFailure& failure, const CloudRequest& request) const {
  // The user sees one fixed text; the details go to the log. A cancel or a silent request leaves
  // only the log line.
  if (failure.kind != HttpErrorKind::cancel && mayToast(request)) {
    const QString text = Messages::text("httpErrorNoNetwork", "Request error");
    LogUtils::e(interceptorTag, QStringLiteral("onError"),
                text + QStringLiteral(", \n message: ") + failure.message +
                    QStringLiteral(" HttpFailure{kind: ") + httpErrorKindName(failure.kind) +
                    QStringLiteral(", status: ") +
                    (failure.status ? QString::number(*failure.status) : QStringLiteral("null")) +
                    QStringLiteral("}"));
    if (deps.toast) deps.toast(text);
    return;
  }
  LogUtils::e(interceptorTag, QStringLiteral("onError"), failure.message);
}

}  // namespace veyrun::api
