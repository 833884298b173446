#include "slam/helper/LiveHttpDispatch.h"

#include <memory>

#include <QLoggingCategory>

#include "slam/helper/Base64Text.h"
#include "slam/helper/RecordPointQuery.h"
#include "utils/EventBusUtils.h"
#include "utils/Events.h"

namespace veyrun {
namespace {

Q_LOGGING_CATEGORY(liveHttpLog, "veyrun.live.http")

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

LiveHttpAnswer ok() {
  return {QStringLiteral("ok!")};
}

LiveHttpAnswer methodNotAllowed() {
  return {QStringLiteral("method not allowed"), Status::MethodNotAllowed};
}

}  // namespace

LiveHttpDispatch::LiveHttpDispatch(LiveDataSink& sink, LiveHttpPorts ports)
    : sink(sink), ports(ports) {}

LiveHttpAnswer LiveHttpDispatch::answer(const LiveHttpRequest& request) {
  if (request.port == ports.pointCloud) return pointCloud(request);
  if (request.port == ports.pose) return pose(request);
  if (request.port == ports.callback) return callback(request);
  return {QStringLiteral("not found"), Status::NotFound};
}

LiveHttpAnswer LiveHttpDispatch::pointCloud(const LiveHttpRequest& request) {
  // Scanners post their payloads; a body sent with any other method is not one.
  if (request.method != Method::Post) return methodNotAllowed();
  if (request.body.isEmpty()) return ok();
  const std::optional<QByteArray> payload = decodeBody(request.body);
  if (!payload) return {QStringLiteral("bad base64"), Status::BadRequest};
  sink.countPackage(*payload);
  if (request.path == QLatin1String("/compressed")) {
    sink.handleCompressedPointCloud(*payload);
  } else {
    sink.handlePointCloud(*payload);
  }
  return ok();
}

LiveHttpAnswer LiveHttpDispatch::pose(const LiveHttpRequest& request) {
  if (request.method != Method::Post) return methodNotAllowed();
  if (request.body.isEmpty()) return ok();
  const std::optional<QByteArray> payload = decodeBody(request.body);
  if (!payload) return {QStringLiteral("bad base64"), Status::BadRequest};
  sink.handlePose(*payload);
  return ok();
}

LiveHttpAnswer LiveHttpDispatch::callback(const LiveHttpRequest& request) {
  if (request.method == Method::Get) {
    if (request.path != QLatin1String("/on_record_point")) return {QStringLiteral("hello world!")};
    const QMap<QString, QString> data = recordPointFields(request.query);
    qCDebug(liveHttpLog) << "slamDataHelper," << data;
    if (!data.isEmpty()) sink.recordPoint(data, request.remoteAddress);
    return ok();
  }
  if (request.method == Method::Post) {
    if (request.path.isEmpty() || request.path == QLatin1String("/")) {
      EventBusUtils::postEvent(std::make_shared<GetWorkPictureEvent>());
      return ok();
    }
    // A known call that asks nothing of the app.
    if (request.path == QLatin1String("/on_record_point_list")) return ok();
    return {QStringLiteral("not found"), Status::NotFound};
  }
  return methodNotAllowed();
}

std::optional<QByteArray> LiveHttpDispatch::decodeBody(const QByteArray& body) {
  // Most bodies are one line and decode at the first try, with no search for line breaks.
  // Qt's decoder went a character at a time and was most of a cloud POST's cost.
  if (auto decoded = decodeBase64Text(body)) return decoded;
  // The line breaks of wrapped base64 are not part of the payload.
  if (!body.contains('\n') && !body.contains('\r')) return std::nullopt;
  QByteArray text = body;
  text.removeIf([](char c) { return c == '\r' || c == '\n'; });
  return decodeBase64Text(text);
}

}  // namespace veyrun
