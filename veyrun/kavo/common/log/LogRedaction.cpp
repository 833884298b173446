#include "kavo/common/log/LogRedaction.h"

#include <array>

#include <QRegularExpression>
#include <QStringMatcher>

namespace kavo {
namespace {

// Each pattern keeps its group 1 (the key and what leads to the value) and
// matches the value as group 2.
std::array<QRegularExpression, 5> makeRules() {
  // A key made of name characters that contains one of the stems.
  const QString key = QStringLiteral(R"([\w.\-]*?(?:password|passwd|pwd|secret|token)[\w.\-]*)");
  const auto rule = [](const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
  };
  return {{
      // JSON quoted once more inside a JSON string: \"key\":\"value\". An inner
      // escaped quote reads \\\" there; possessive, so the value never ends early.
      rule(QStringLiteral(R"((\\")") + key +
           QStringLiteral(R"(\\"\s*:\s*\\")((?:\\\\\\.|\\[^"]|[^\\"])++)(?=\\"|$))")),
      // JSON text: "key": "value", the value with its escapes.
      rule(QStringLiteral(R"((")") + key +
           QStringLiteral(R"("\s*:\s*")((?:[^"\\]|\\.)++)(?="|$))")),
      // JSON text with a bare number: "pin_pwd": 123456.
      rule(QStringLiteral(R"((")") + key + QStringLiteral(R"("\s*:\s*)(-?\d[\d.eE+\-]*))")),
      // Map text: {key: value, ...}.
      rule(QStringLiteral(R"(((?<![\w.\-]))") + key +
           QStringLiteral(R"([ \t]*:[ \t]*)([^,}\s][^,}\r\n]*))")),
      // Query text: key=value&..., a quote ends it as it cannot be in a URL.
      rule(QStringLiteral(R"(((?<![\w.\-]))") + key + QStringLiteral(R"(=)([^&\s"]+))")),
  }};
}

bool mentionsSecret(const QString& text) {
  thread_local const std::array<QStringMatcher, 5> stems = {
      QStringMatcher(u"password", Qt::CaseInsensitive),
      QStringMatcher(u"passwd", Qt::CaseInsensitive), QStringMatcher(u"pwd", Qt::CaseInsensitive),
      QStringMatcher(u"secret", Qt::CaseInsensitive),
      QStringMatcher(u"token", Qt::CaseInsensitive)};
  for (const auto& stem : stems) {
    if (stem.indexIn(text) >= 0) return true;
  }
  return false;
}

}  // namespace

QString redactSecrets(const QString& text) {
  // Most lines name no secret; skip the patterns for them.
  if (!mentionsSecret(text)) return text;
  // One set per thread: the writer is called from worker threads too.
  thread_local const std::array<QRegularExpression, 5> rules = makeRules();
  QString result = text;
  for (const auto& rule : rules) result.replace(rule, QStringLiteral("\\1***"));
  return result;
}

}  // namespace kavo
