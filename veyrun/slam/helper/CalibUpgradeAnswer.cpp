/*
 * Takes the calibration file's address out of a cloud answer, keeping "no file offered" (an empty
 * optional) apart from "an address that cannot be used" (a badUrl error).
 */
#include "slam/helper/CalibUpgradeAnswer.h"

#include <QVariantMap>

namespace veyrun {

CalibResult<std::optional<QUrl>> calibFileUrlOf(const QVariant& body) {
  const QVariantMap data = body.toMap().value(QStringLiteral("data")).toMap();
  if (!data.contains(QStringLiteral("file_url"))) return std::nullopt;
  const QVariant value = data.value(QStringLiteral("file_url"));
  // A key that is present but holds null or a number ends here as an error, not as "no file".
  if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) {
    return failure(CalibErrorCode::badUrl, QStringLiteral("file_url is no text"));
  }
  const QUrl url(value.toString(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // A relative address such as "files/a.yaml" has neither scheme nor host and is refused here.
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    return failure(CalibErrorCode::badUrl, QStringLiteral("file_url is no http or https address"));
  }
  return url;
}

}  // namespace veyrun
