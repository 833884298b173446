/*
 * Turns a project into the contents of its export archive: a JSON description, a CSV point table
 * and the entry names of photos. It works in memory and writes no file itself. The table is built
 * from one heading list and one field list per point, and the two must agree in order and length
 * for each format.
 */
#include "kavo/ui/file/ProjectArchiveContent.h"

#include <QFileInfo>
#include <QStringList>

#include "utils/NumberText.h"

namespace kavo {
namespace {

// The inner quotes are doubled before the outer pair is added, so the outer pair stays single: 5"
// pipe becomes "5"" pipe".
QString csvField(const QString& text) {
  const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                           text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
  if (!needsQuotes) return text;
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Absent coordinates still give one empty field per value, so the later columns stay under their
// headings.
void appendNumbers(QStringList& fields, bool present, std::initializer_list<double> values) {
  for (const double value : values) fields.append(present ? veyrun::numberText(value) : QString());
}

QStringList columns(ExportFormat format) {
  const QStringList blh{QStringLiteral("longitude"), QStringLiteral("latitude"),
                        QStringLiteral("altitude")};
  const QStringList enu{QStringLiteral("E"), QStringLiteral("N"), QStringLiteral("H")};
  QStringList names{QStringLiteral("id"), QStringLiteral("name")};
  // Each test leaves out one form, so `all` passes both and gives id, name, longitude, latitude,
  // altitude, E, N, H.
  if (format != ExportFormat::enu) names += blh;
  if (format != ExportFormat::blh) names += enu;
  return names;
}

QStringList row(const CoordPoint& point, ExportFormat format) {
  QStringList fields{csvField(point.id), csvField(point.name)};
  // The same tests and order as in columns(); a change to one must be made in the other.
  if (format != ExportFormat::enu) {
    const BlhCoord blh = point.blh.value_or(BlhCoord{});
    appendNumbers(fields, point.blh.has_value(), {blh.l, blh.b, blh.h});
  }
  if (format != ExportFormat::blh) {
    // The default only lets the members be read; without a coordinate its numbers are not written.
    const EnuCoord enu = point.enu.value_or(EnuCoord{});
    appendNumbers(fields, point.enu.has_value(), {enu.e, enu.n, enu.u});
  }
  return fields;
}

}  // namespace

ProjectInfo ProjectInfo::from(const RtkProject& project) {
  return ProjectInfo{.id = project.projectId,
                     .name = project.name,
                     .workerName = project.worker ? project.worker->name : QString(),
                     .description = project.description,
                     .createdDate = project.createdAt};
}

veyrun::OrderedJson ProjectInfo::toJson() const {
  // The store keeps whole milliseconds, so the microsecond digits never arise.
  const QJsonValue created = createdDate.isValid()
                                 ? QJsonValue(createdDate.toUTC().toString(Qt::ISODateWithMs))
                                 : QJsonValue(QJsonValue::Null);
  return veyrun::OrderedJson::object({{QStringLiteral("id"), QJsonValue(id)},
                                      {QStringLiteral("name"), QJsonValue(name)},
                                      {QStringLiteral("workerName"), QJsonValue(workerName)},
                                      {QStringLiteral("description"), QJsonValue(description)},
                                      {QStringLiteral("createdDate"), created}});
}

// Without points the table is the heading line alone, with its line end.
QByteArray coordinateTable(const std::vector<CoordPoint>& points, ExportFormat format) {
  const QString lineEnd = QStringLiteral("\r\n");
  QString table = columns(format).join(QLatin1Char(',')) + lineEnd;
  for (const CoordPoint& point : points) {
    table += row(point, format).join(QLatin1Char(',')) + lineEnd;
  }
  return table.toUtf8();
}

// One bad character replaces the whole component: "a/b" becomes "_", not "a_b". Different inputs
// can therefore give the same segment, and the caller has to keep entry names apart.
QString entrySegment(const QString& component) {
  const bool unsafe = component.isEmpty() || component == QStringLiteral(".") ||
                      component == QStringLiteral("..") ||
                      std::any_of(component.begin(), component.end(), [](QChar c) {
                        return c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                               c.category() == QChar::Other_Control;
                      });
  return unsafe ? QStringLiteral("_") : component;
}

// Point "p1" with "/x/a.jpg" gives "coordinate/p1/images/a.jpg". A path ending in "/" has an empty
// file name, which becomes "_".
QString photoEntry(const QString& pointId, const QString& photoPath) {
  return QStringLiteral("coordinate/") + entrySegment(pointId) + QStringLiteral("/images/") +
         entrySegment(QFileInfo(photoPath).fileName());
}

}  // namespace kavo
