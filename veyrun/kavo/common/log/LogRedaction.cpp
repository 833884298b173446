#include "kavo/common/log/LogRedaction.h"

#include <array>
#include <string_view>

#include <QRegularExpression>

namespace kavo {
namespace {

// A key made of name characters that contains one of the stems.
QString secretKey() {
  return QStringLiteral(R"([\w.\-]*?(?:password|passwd|pwd|secret|token)[\w.\-]*)");
}

QRegularExpression rule(const QString& pattern) {
  return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Each pattern keeps its group 1 (the key and what leads to the value) and
// matches the value as group 2.
std::array<QRegularExpression, 4> makeQuotedRules() {
  const QString key = secretKey();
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
      // Query text: key=value&..., a quote ends it as it cannot be in a URL.
      rule(QStringLiteral(R"(((?<![\w.\-]))") + key + QStringLiteral(R"(=)([^&\s"]+))")),
  }};
}

// Where the value of a map-text entry ("{key: value, next: ...}") starting at
// `from` ends. Map text leaves its values as they are, so a value may hold
// commas, quotes and braces: it runs to the next ", name:" or the brace that
// closes the map, outside any quotes or brackets the value opened, and never
// past the line's end.
qsizetype mapValueEnd(const QString& text, qsizetype from) {
  thread_local const QRegularExpression nextEntry(QStringLiteral(R"(,\s+[^\s,:{}"']+[ \t]*:)"));
  QChar quote;
  int depth = 0;
  for (qsizetype at = from; at < text.size(); ++at) {
    const QChar c = text.at(at);
    if (c == u'\r' || c == u'\n') return at;
    if (!quote.isNull()) {
      if (c == u'\\') {
        ++at;
      } else if (c == quote) {
        quote = QChar();
      }
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'{' || c == u'[') {
      ++depth;
    } else if (c == u'}' || c == u']') {
      if (depth == 0) return at;
      --depth;
    } else if (c == u',' && depth == 0 &&
               nextEntry
                   .match(text, at, QRegularExpression::NormalMatch,
                          QRegularExpression::AnchorAtOffsetMatchOption)
                   .hasMatch()) {
      return at;
    }
  }
  return text.size();
}

// Map text: key: value, the value up to where mapValueEnd() says.
QString maskMapValues(const QString& text) {
  thread_local const QRegularExpression keyAndColon =
      rule(QStringLiteral(R"((?<![\w.\-]))") + secretKey() + QStringLiteral(R"([ \t]*:[ \t]*)"));
  QString result;
  qsizetype copied = 0;
  bool masked = false;
  auto matches = keyAndColon.globalMatch(text);
  while (matches.hasNext()) {
    const auto match = matches.next();
    const qsizetype start = match.capturedEnd();
    if (start < copied) continue;  // inside a value masked already
    const qsizetype end = mapValueEnd(text, start);
    if (end == start || text.at(start).isSpace()) continue;  // no value
    result += QStringView(text).sliced(copied, start - copied);
    result += QStringLiteral("***");
    copied = end;
    masked = true;
  }
  if (!masked) return text;
  result += QStringView(text).sliced(copied);
  return result;
}

// Lower case as the patterns' caseless matching sees the stems' letters: ASCII,
// plus the two signs that fold to 's' and 'k'.
char16_t foldedLetter(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + (u'a' - u'A'));
  if (c == u'\u017F') return u's';  // long s
  if (c == u'\u212A') return u'k';  // Kelvin sign
  return c;
}

bool startsWithStem(QStringView text, qsizetype at, std::u16string_view stem) {
  if (text.size() - at < qsizetype(stem.size())) return false;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (foldedLetter(text[at + qsizetype(i)].unicode()) != stem[i]) return false;
  }
  return true;
}

// Whether any stem occurs at all ("passw" covers password and passwd). Nearly
// every line has none, so the pass looks only for the stems' rarer letters,
// w, k and c, and reads the stem around one when it finds it.
bool mentionsSecret(QStringView text) {
  const qsizetype size = text.size();
  for (qsizetype at = 0; at < size; ++at) {
    const char16_t c = text[at].unicode();
    const char16_t lower = c | 0x20;
    if (lower != u'w' && lower != u'k' && lower != u'c' && c != u'\u212A') [[likely]] {
      continue;
    }
    switch (foldedLetter(c)) {
      case u'w':
        if ((at >= 4 && startsWithStem(text, at - 4, u"passw")) ||
            (at >= 1 && startsWithStem(text, at - 1, u"pwd"))) {
          return true;
        }
        break;
      case u'k':
        if (at >= 2 && startsWithStem(text, at - 2, u"token")) return true;
        break;
      case u'c':
        if (at >= 2 && startsWithStem(text, at - 2, u"secret")) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

QString redactSecrets(const QString& text) {
  // Most lines name no secret; skip the patterns for them.
  if (!mentionsSecret(text)) return text;
  // One set per thread: the writer is called from worker threads too.
  thread_local const std::array<QRegularExpression, 4> rules = makeQuotedRules();
  QString result = text;
  // The quoted forms first: their values are whole before the map rule looks.
  for (const auto& quoted : rules) result.replace(quoted, QStringLiteral("\\1***"));
  return maskMapValues(result);
}

}  // namespace kavo
