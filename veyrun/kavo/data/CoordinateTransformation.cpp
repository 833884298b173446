/*
 * Asks the transformation service to convert one point. transform writes the point's line to a
 * shared file, sends a GET request naming that file and the configuration file, and has
 * parseTransformationReply turn the answer into three numbers. A process-wide queue covers the
 * whole exchange, since the service works from the file and not from the request alone. Failures
 * are logged and end as an empty result, so callers see no reason for them.
 */
#include "kavo/data/CoordinateTransformation.h"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcoronetworkreply.h>

#include "app/Preferences.h"
#include "kavo/common/environment/Environment.h"
#include "kavo/common/utils/Geographical.h"
#include "utils/AsyncMutex.h"
#include "utils/NumberText.h"

namespace kavo {
namespace {

Q_LOGGING_CATEGORY(transformLog, "kavo.data.transformation")

using veyrun::numberText;

// One queue for the process: the points file is one shared file.
veyrun::AsyncMutex& requestQueue() {
  static veyrun::AsyncMutex queue;
  return queue;
}

// ddToDms fails for NaN and the infinities; those go out as plain number text.
QString dmsOrNumber(double degrees) {
  auto text = ddToDms(degrees);
  return text ? *text : numberText(degrees);
}

// Every character but the unreserved ones percent-encoded, "/" as "%2F" among them, so a
// folder name can neither add nor change a parameter.
QString encoded(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

// A preference that is missing, unreadable or out of range leaves the default in place: a port of
// "0" or "70000" keeps 19504, and a time limit must be above 0.
TransformationSettings TransformationSettings::from(const veyrun::Preferences& preferences) {
  TransformationSettings settings;
  bool ok = false;
  const uint port = preferences.text(QString::fromLatin1(portKey)).value_or(QString()).toUInt(&ok);
  if (ok && port > 0 && port <= 65535) settings.port = quint16(port);
  const int timeout =
      preferences.text(QString::fromLatin1(timeoutKey)).value_or(QString()).toInt(&ok);
  if (ok && timeout > 0) settings.timeoutMs = timeout;
  return settings;
}

// Field 0 is skipped unread: "x 1.5 2.5 3.5" gives 1.5, 2.5 and 3.5. Two blanks in a row make an
// empty field, which fails as a number.
ReplyNumbers parseTransformationReply(const QByteArray& body, CoordForm target) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(body);
  // The decoder does its work when its result is turned into the QString above, so the error can
  // be asked for only after that.
  if (decoder.hasError()) return {std::nullopt, QStringLiteral("the reply is not UTF-8")};
  const QStringList fields = text.split(QLatin1Char(' '));
  if (fields.size() < 4)
    return {std::nullopt, QStringLiteral("the reply has fewer than four fields")};
  std::array<double, 3> numbers{};
  for (int i = 0; i < 3; ++i) {
    // Trimming takes off a line break that ends the last field.
    const QString field = fields[i + 1].trimmed();
    bool ok = false;
    const double value = field.toDouble(&ok);
    // Qt reads "nan" and "inf"; the service's numbers are finite decimals.
    if (!ok || !std::isfinite(value) || field.isEmpty()) {
      return {std::nullopt, field + QStringLiteral(" is not a number")};
    }
    numbers[size_t(i)] = value;
  }
  // Latitude comes first, longitude second: 100 is refused in the first place and accepted in the
  // second.
  if (target == CoordForm::blh && (std::abs(numbers[0]) > 90 || std::abs(numbers[1]) > 180)) {
    return {std::nullopt, QStringLiteral("the geodetic result lies outside ±90/±180")};
  }
  return {numbers, {}};
}

// The angles go out as DMS and the height as a number: b = -10.25 is written "-010:15:00" and l =
// 114.123456 is written "114:07:24.4416".
QString CoordinateTransformation::pointsLine(const BlhCoord& blh) {
  return QStringLiteral("point ") + dmsOrNumber(blh.b) + ' ' + dmsOrNumber(blh.l) + ' ' +
         numberText(blh.h);
}

QString CoordinateTransformation::pointsLine(const EnuCoord& enu) {
  // North first, as the service reads and answers a plane point.
  return QStringLiteral("point ") + numberText(enu.n) + ' ' + numberText(enu.e) + ' ' +
         numberText(enu.u);
}

QString CoordinateTransformation::pointsLine(const EcefCoord& ecef) {
  return QStringLiteral("point ") + numberText(ecef.x) + ' ' + numberText(ecef.y) + ' ' +
         numberText(ecef.z);
}

// The texts are taken by value, so the coroutine owns them while it waits.
QCoro::Task<std::optional<std::array<double, 3>>> CoordinateTransformation::transform(
    QString configPath, QString line, CoordForm source, CoordForm target) {
  // Held until the coroutine ends, reply included; released earlier, the next request could
  // overwrite the file before the service has read it.
  auto turn = co_await requestQueue().lock();
  const auto caught = [](const QString& why) {
    qCDebug(transformLog).noquote() << "coordinateTransformation:catch:" + why;
    qCDebug(transformLog).noquote() << "coordinateTransformation:null";
    return std::optional<std::array<double, 3>>();
  };
  auto folder = Environment::dataDir();
  if (!folder) co_return caught(folder.error().detail);
  const QString pointsPath = QDir(*folder).filePath(QStringLiteral("points.txt"));
  // Rewritten in place: the queue keeps every reader away while it is written, and the
  // file is scratch, so it needs no trip to the disk.
  QFile points(pointsPath);
  const QByteArray bytes = line.toUtf8();
  // The flush matters because the file stays open during the request: bytes still in Qt's buffer
  // would be missing for the service.
  if (!points.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      points.write(bytes) != bytes.size() || !points.flush()) {
    co_return caught(pointsPath + QStringLiteral(": ") + points.errorString());
  }
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(settings.host);
  url.setPort(settings.port);
  url.setPath(QStringLiteral("/transfer_by_file"));
  // Geodetic to plane, for example, is sent as coordinate_source=4 and coordinate_target=2.
  const QString query = QStringLiteral("config_file=") + encoded(configPath) +
                        QStringLiteral("&points_file=") + encoded(pointsPath) +
                        QStringLiteral("&solve_type=1&coordinate_source=") +
                        QString::number(int(source)) + QStringLiteral("&coordinate_target=") +
                        QString::number(int(target));
  url.setQuery(QUrlQuery(query));
  QNetworkRequest request(url);
  request.setTransferTimeout(settings.timeoutMs);
  std::unique_ptr<QNetworkReply> reply(network.get(request));
  co_await qCoro(reply.get()).waitForFinished();
  // Errors below ContentAccessDenied are those of the network and of proxies, a timeout among
  // them. From there on the server did answer, with a status such as 404, so the reply goes on to
  // be logged and is turned away by the status test.
  if (reply->error() != QNetworkReply::NoError &&
      reply->error() < QNetworkReply::ContentAccessDenied) {
    co_return caught(reply->errorString());
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray body = reply->readAll();
  qCDebug(transformLog).noquote() << "coordinateTransformation:" + QString::number(status) + ' ' +
                                         QString::fromUtf8(body);
  if (status != 200) {
    qCDebug(transformLog).noquote() << "coordinateTransformation:null";
    co_return std::nullopt;
  }
  const ReplyNumbers parsed = parseTransformationReply(body, target);
  if (!parsed.numbers) co_return caught(parsed.error);
  co_return parsed.numbers;
}

}  // namespace kavo
