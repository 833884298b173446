/*
 * Turns record fields into display text; catalogue lookups go through Messages, with the English
 * wording passed along as the fallback.
 */
#include "ui/projectList/ProjectTexts.h"

#include "app/Messages.h"
#include "utils/FormatterUtil.h"
#include "utils/TimeUtils.h"

namespace veyrun::projectTexts {

QString text(const char* key, const QString& english) {
  return Messages::text(QString::fromLatin1(key), english);
}

QString text(const char* key, const QString& english, const QVariantList& args) {
  return Messages::text(QString::fromLatin1(key), english, args);
}

// The part "446655440000" gives "440000", "123456" stays whole, and a part of seven characters
// leaves just its last one. An id that ends in "-" gives an empty text.
QString shortId(const QString& projectId) {
  const qsizetype dash = projectId.lastIndexOf(QLatin1Char('-'));
  if (dash < 0) return projectId;
  const QString last = projectId.mid(dash + 1);
  return last.size() > 6 ? last.mid(6) : last;
}

// A name made of blanks is not empty, so it is used as the title.
QString cardTitle(const QString& projectId, const std::optional<QString>& name) {
  return name && !name->isEmpty() ? *name : shortId(projectId);
}

QString sizeText(std::optional<qint64> size) {
  return text("projectListProjectSize", QStringLiteral("Size")) + QStringLiteral(": ") +
         FormatterUtil::formatBytes(static_cast<double>(size.value_or(0)), 2);
}

QString cardTimeText(const QString& projectCreatedAt) {
  return TimeUtils::convertUtcStrToUtc8Str(projectCreatedAt);
}

}  // namespace veyrun::projectTexts
