/*
 * Turns the control-point text file into GcpData and back. Parsing decodes the bytes, splits them
 * into lines and tab-separated fields, and stops at the first bad index or coordinate, so a caller
 * gets the whole data or an error. Serializing pads the index and cleans the texts, so that the
 * tabs and line breaks in its output are separators only.
 */
#include "slam/src/gcp/GcpFile.h"

#include <charconv>
#include <cmath>
#include <string>

#include <QStringDecoder>
#include <QStringList>

#include "slam/src/gcp/GcpNumber.h"

namespace veyrun {
namespace {

const QChar fieldSeparator = u'\t';

QString withoutTrailingCr(QString line) {
  if (line.endsWith(u'\r')) line.chop(1);
  return line;
}

// The whole field must be the number: from_chars stops at the first character it cannot use, so
// "12a" fails on `end`. Padding zeros are fine, "0012" gives 12, but a leading "+" is refused.
std::optional<qint64> indexOf(const QString& field) {
  const std::string text = field.toStdString();
  qint64 value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<double> coordinateOf(const QString& field) {
  const std::string text = field.toStdString();
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // from_chars also accepts "nan" and "inf", which are no coordinates.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

QString fieldText(QString text) {
  text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
  return text;
}

QString indexText(qint64 index) {
  // Pads the digits without the sign: 7 gives "0007", -7 gives "-0007", and 12345 stays as it is.
  const QString digits = QString::number(index < 0 ? -index : index).rightJustified(4, u'0');
  return index < 0 ? QStringLiteral("-") + digits : digits;
}

}  // namespace

GcpFileResult<GcpData> GcpFile::parse(const QByteArray& bytes) {
  if (bytes.isEmpty()) return GcpData{};
  // Stateless makes a character cut off at the end of the bytes an error rather than the start of
  // a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return failure(GcpFileErrorCode::notUtf8, QStringLiteral("not UTF-8"));
  const QStringList lines = text.split(u'\n');
  const QStringList header = withoutTrailingCr(lines.front()).split(fieldSeparator);
  if (header.size() < 3) {
    return failure(GcpFileErrorCode::badHeader,
                   QStringLiteral("first line has %1 fields").arg(header.size()));
  }
  GcpData data{.projection = header[0], .projectionName = header[1], .coordinateType = header[2]};
  for (qsizetype row = 1; row < lines.size(); ++row) {
    QStringList fields = withoutTrailingCr(lines[row]).split(fieldSeparator);
    // Skips blank lines, among them the empty text that split() yields after the final line break.
    if (fields.size() < 2) continue;
    for (QString& field : fields) field = field.trimmed();
    const std::optional<qint64> index = indexOf(fields[0]);
    if (!index) {
      return failure(GcpFileErrorCode::badIndex,
                     QStringLiteral("line %1: index is no integer").arg(row + 1));
    }
    GcpPoint point{.index = *index};
    double* coordinates[] = {&point.x, &point.y, &point.z};
    for (int axis = 0; axis < 3; ++axis) {
      // A short row is accepted: the axes it lacks stay 0. A field that is present but empty still
      // fails.
      if (fields.size() <= axis + 1) break;
      const std::optional<double> value = coordinateOf(fields[axis + 1]);
      if (!value) {
        return failure(
            GcpFileErrorCode::badCoordinate,
            QStringLiteral("line %1: coordinate %2 is no number").arg(row + 1).arg(axis + 1));
      }
      *coordinates[axis] = *value;
    }
    if (fields.size() > 4) point.time = fields[4];
    if (fields.size() > 5) point.name = fields[5];
    // A repeated index replaces the earlier point, so the later row wins but keeps the earlier
    // place.
    data.put(std::move(point));
  }
  return data;
}

QByteArray GcpFile::serialize(const GcpData& data) {
  QStringList lines;
  lines << QStringList{fieldText(data.projection), fieldText(data.projectionName),
                       fieldText(data.coordinateType)}
               .join(fieldSeparator);
  for (const GcpPoint& point : data.points) {
    lines << QStringList{indexText(point.index), gcpNumberText(point.x), gcpNumberText(point.y),
                         gcpNumberText(point.z), fieldText(point.time),  fieldText(point.name)}
                 .join(fieldSeparator);
  }
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + '\n';
  return bytes;
}

}  // namespace veyrun
