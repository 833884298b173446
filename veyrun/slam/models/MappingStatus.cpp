#include "slam/models/MappingStatus.h"

#include <cmath>
#include <limits>

#include <QLocale>

namespace veyrun {
namespace {

qint64 cut(double number) {
  // Out of range cannot become a whole number; clamp instead of overflowing. The bound is
  // 2^63 itself, the double the largest qint64 rounds to, and converting it is undefined.
  if (!std::isfinite(number)) return 0;
  constexpr double bound = 9223372036854775808.0;
  const double whole = std::trunc(number);
  if (whole >= bound) return std::numeric_limits<qint64>::max();
  if (whole < -bound) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(whole);
}

// A real number's text keeps its point: 12 is written "12.0".
QString realText(double number) {
  QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
  if (std::isfinite(number) && !text.contains('.') && !text.contains('e')) text += ".0";
  return text;
}

}  // namespace

RecordResult<MappingStatus> MappingStatus::fromJson(const QJsonObject& json) {
  JsonReader reader(json);
  MappingStatus status;
  status.id = cut(reader.number("id"));
  status.missionId = cut(reader.number("mission_id"));
  status.state = cut(reader.number("state"));
  status.timestamp = reader.number("timestamp");
  status.progress = reader.number("progress");
  return reader.finish(status);
}

QJsonObject MappingStatus::toJson() const {
  return {{"id", id},
          {"mission_id", missionId},
          {"state", state},
          {"timestamp", timestamp},
          {"progress", progress}};
}

QString MappingStatus::toString() const {
  return QStringLiteral(
             "MappingStatus{id: %1, mission_id: %2, state: %3, timestamp: %4, "
             "progress: %5}")
      .arg(id)
      .arg(missionId)
      .arg(state)
      .arg(realText(timestamp), realText(progress));
}

}  // namespace veyrun
