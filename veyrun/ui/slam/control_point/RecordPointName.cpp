/*
 * Judges a finished name and filters one while it is typed. The filter admits two characters more
 * than the check, so a name of 31 can stand in the field and still fail isValid().
 */
#include "ui/slam/control_point/RecordPointName.h"

#include <QRegularExpression>

#include "app/Messages.h"

namespace veyrun {
namespace {

bool isNameCharacter(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'_';
}

}  // namespace

bool RecordPointName::isValid(const QString& name) {
  static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9-_]{1,30}$"));
  return name.isEmpty() || rule.match(name).hasMatch();
}

QString RecordPointName::ruleText() {
  return Messages::text(
      QStringLiteral("slamPageControlPointAddRuleContent"),
      QStringLiteral("Please enter a combination of 1-30 letters/numbers/underscores"));
}

QString RecordPointName::edited(const QString& before, const QString& typed) {
  QString kept;
  for (const QChar c : typed) {
    if (isNameCharacter(c)) kept += c;
  }
  // Refuses the edit as a whole instead of cutting it: 33 kept characters give back `before`.
  return kept.size() > editLimit ? before : kept;
}

}  // namespace veyrun
