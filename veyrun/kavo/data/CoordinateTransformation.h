#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kavo/data/Schemas.h"

namespace veyrun {
class Preferences;
}

namespace kavo {

// Where the outside coordinate-transformation service listens (always this computer), and how
// long it may take.
struct TransformationSettings {
  static constexpr char portKey[] = "kavo.transformationPort";
  static constexpr char timeoutKey[] = "kavo.transformationTimeoutMs";
  QString host = QStringLiteral("127.0.0.1");
  quint16 port = 19504;
  int timeoutMs = 5000;

  // The port and time limit the preferences name, the defaults otherwise.
  [[nodiscard]] static TransformationSettings from(const veyrun::Preferences& preferences);
};

// The service's form codes.
enum class CoordForm { ecef = 1, enu = 2, blh = 4 };

// Fields 1 to 3 of a service reply: status 200 is the caller's test; the body must be UTF-8
// with fields separated by exactly one blank, at least four of them, three finite numbers.
// Geodetic results must lie within ±90 and ±180. None, with the reason, otherwise.
struct ReplyNumbers {
  std::optional<std::array<double, 3>> numbers;
  QString error;
};
[[nodiscard]] ReplyNumbers parseTransformationReply(const QByteArray& body, CoordForm target);

// One request to the service: the source line goes to "points.txt" in the data folder, the
// reply becomes the target form. Every request of the process waits its turn in one queue,
// so the shared points file never changes under a running request. None on any failure.
class CoordinateTransformation {
 public:
  explicit CoordinateTransformation(TransformationSettings settings = {})
      : settings(std::move(settings)) {}

  // `configPath`: the current project's ".cs" file.
  [[nodiscard]] QCoro::Task<std::optional<std::array<double, 3>>> transform(QString configPath,
                                                                            QString pointsLine,
                                                                            CoordForm source,
                                                                            CoordForm target);

  // The points-file line of each source form.
  [[nodiscard]] static QString pointsLine(const BlhCoord& blh);
  [[nodiscard]] static QString pointsLine(const EnuCoord& enu);
  [[nodiscard]] static QString pointsLine(const EcefCoord& ecef);

 private:
  TransformationSettings settings;
  QNetworkAccessManager network;
};

}  // namespace kavo
