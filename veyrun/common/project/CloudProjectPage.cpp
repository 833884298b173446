/*
 * Converts one decoded answer of the cloud's project list into Project values. The two outer
 * layers are checked first, then each record is read through a RecordReader that remembers its
 * first bad field. A field of the wrong type fails the whole page, while a project id of the wrong
 * form only drops that record and is reported in the skipped ids.
 */
#include "common/project/CloudProjectPage.h"

#include <cmath>

#include <QRegularExpression>
#include <QVariantMap>

namespace veyrun {
namespace {

// The project identifiers the scanners write; anything else (a "," above all, which the
// delete request uses as its separator) never becomes a record.
bool isProjectIdentifier(const QString& text) {
  // \A and \z demand that the whole text matches; a $ would also accept a trailing newline.
  // Upper-case digits do not match.
  static const QRegularExpression exp(
      QStringLiteral("\\A[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\z"));
  return exp.match(text).hasMatch();
}

// Gives none for fractions, NaN, infinities and values beyond 2^53 in size, past which a double no
// longer holds every integer. A numeric text converts too: "12" gives 12, "12.5" gives none.
std::optional<qint64> wholeNumber(const QVariant& value) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || std::trunc(number) != number || std::abs(number) > 9007199254740992.0) {
    return std::nullopt;
  }
  return qint64(number);
}

bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

bool isText(const QVariant& value) {
  return value.typeId() == QMetaType::QString;
}
bool isAbsent(const QVariant& value) {
  return !value.isValid() || value.isNull();
}

// Reads can follow one another without a check after each, as `bad` keeps the first failing key
// for one test at the end. The map is held by reference and must outlive the reader.
struct RecordReader {
  const QVariantMap& map;
  QString bad;

  // A missing key gives an invalid variant, which is not text and so marks the record bad; an
  // empty text passes.
  QString required(const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    if (!isText(value) && bad.isEmpty()) bad = QLatin1String(key);
    return value.toString();
  }
  std::optional<QString> optional(const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    if (isAbsent(value)) return std::nullopt;
    if (!isText(value) && bad.isEmpty()) bad = QLatin1String(key);
    return value.toString();
  }
  // Only a value of another type, such as a boolean, marks the record bad. The text " 2048 " gives
  // 2048, while "2 KB" and the number 12.5 give no size.
  std::optional<qint64> size() {
    const QVariant value = map.value(QStringLiteral("size"));
    if (isAbsent(value)) return std::nullopt;
    if (isNumber(value)) return wholeNumber(value);
    if (isText(value)) {
      bool ok = false;
      const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
      return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    if (bad.isEmpty()) bad = QStringLiteral("size");
    return std::nullopt;
  }
  // Only a numeric -1 counts; a missing status or the text "-1" means not deleted.
  bool isDeleted() {
    const QVariant value = map.value(QStringLiteral("status"));
    return isNumber(value) && value.toDouble() == -1;
  }
};

}  // namespace

Result<CloudProjectPage, CloudPageCode> CloudProjectPage::read(const QVariant& body,
                                                               const QString& owner,
                                                               bool signedIn) {
  // toMap gives an empty map for a body that is not an object, so that case also ends as "no
  // data".
  const QVariant data = body.toMap().value(QStringLiteral("data"));
  if (data.typeId() != QMetaType::QVariantMap) {
    return failure(CloudPageCode::badPage, QStringLiteral("no data"));
  }
  const QVariantMap page = data.toMap();
  const QVariant list = page.value(QStringLiteral("data"));
  if (list.typeId() != QMetaType::QVariantList) {
    return failure(CloudPageCode::badPage, QStringLiteral("no list"));
  }
  const QVariantList records = list.toList();
  // Every record is assigned to `owner` below, so records need a signed-in user; an empty page is
  // accepted without one.
  if (!records.isEmpty() && !signedIn) {
    return failure(CloudPageCode::noUser, QStringLiteral("records while nobody is signed in"));
  }
  CloudProjectPage read;
  read.total = wholeNumber(page.value(QStringLiteral("total"))).value_or(0);
  read.currentPage = wholeNumber(page.value(QStringLiteral("current_page")));
  // Counted before skipping: 20 records with one malformed id give 20 served, 19 projects and one
  // skipped id.
  read.served = records.size();
  for (const QVariant& entry : records) {
    const QVariantMap map = entry.toMap();
    RecordReader reader{map, {}};
    Project project;
    project.setProjectId(reader.required("project_id"));
    project.setSortieId(reader.required("sortie_id"));
    project.setDeviceSn(reader.required("serial_no"));
    project.setProjectCreatedAt(reader.optional("project_created_at").value_or(QString()));
    project.setSize(reader.size());
    project.setName(reader.optional("name"));
    project.setProjectUpdatedAt(reader.optional("project_updated_at").value_or(QString()));
    project.setUpdatedAt(reader.optional("updated_at"));
    // An entry that is no object reads as an empty map and would be blamed on "project_id", so the
    // message names the record instead.
    if (entry.typeId() != QMetaType::QVariantMap) reader.bad = QStringLiteral("record");
    if (!reader.bad.isEmpty()) {
      return failure(CloudPageCode::badPage, QStringLiteral("a record with a bad ") + reader.bad);
    }
    if (!isProjectIdentifier(project.projectId())) {
      read.skippedIds << project.projectId();
      continue;
    }
    project.setIsDeleted(reader.isDeleted());
    project.setUserPhone(owner);
    project.setIsUploaded(true);
    read.projects.push_back(std::move(project));
  }
  return read;
}

}  // namespace veyrun
