#include "kavo/common/log/LogRedaction.h"

#include <array>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whether the stem's rarer letter (w, k or c) at `at` is part of a stem.
bool stemAround(QStringView text, qsizetype at) {
  switch (foldedLetter(text[at].unicode())) {
    case u'w':
      return (at >= 4 && startsWithStem(text, at - 4, u"passw")) ||
             (at >= 1 && startsWithStem(text, at - 1, u"pwd"));
    case u'k':
      return at >= 2 && startsWithStem(text, at - 2, u"token");
    case u'c':
      return at >= 2 && startsWithStem(text, at - 2, u"secret");
    default:
      return false;
  }
}

// Whether `c` after `previous` could be the rarer letter of a stem: the w of
// "passw" or "pwd", the k of "token", the c of "secret".
bool isStemPair(char16_t previous, char16_t c) {
  switch (foldedLetter(c)) {
    case u'w':
      return foldedLetter(previous) == u's' || foldedLetter(previous) == u'p';
    case u'k':
      return foldedLetter(previous) == u'o';
    case u'c':
      return foldedLetter(previous) == u'e';
    default:
      return false;
  }
}

}  // namespace

// Whether any stem occurs at all ("passw" covers password and passwd). Nearly
// every line has none, so the pass looks, eight characters at a time, only for
// a stem's rarer letter after the letter that comes before it in the stem, and
// reads the whole stem only there. No stem starts its rarer letter at 0.
bool mentionsSecret(QStringView text) {
  const char16_t* units = text.utf16();
  const qsizetype size = text.size();
  qsizetype at = 1;
#if defined(__SSE2__)
  const auto is = [](__m128i chars, char16_t letter) {
    return _mm_cmpeq_epi16(chars, _mm_set1_epi16(short(letter)));
  };
  const __m128i caseBit = _mm_set1_epi16(0x20);
  for (; at + 8 <= size; at += 8) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at - 1));
    const __m128i lower = _mm_or_si128(chars, caseBit);
    const __m128i lowerBefore = _mm_or_si128(before, caseBit);
    const __m128i afterS = _mm_or_si128(is(lowerBefore, u's'), is(before, u'\u017F'));
    const __m128i w = _mm_and_si128(is(lower, u'w'), _mm_or_si128(afterS, is(lowerBefore, u'p')));
    const __m128i k =
        _mm_and_si128(_mm_or_si128(is(lower, u'k'), is(chars, u'\u212A')), is(lowerBefore, u'o'));
    const __m128i c = _mm_and_si128(is(lower, u'c'), is(lowerBefore, u'e'));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(w, k), c)) == 0) [[likely]] {
      continue;
    }
    for (qsizetype i = at; i < at + 8; ++i) {
      if (isStemPair(units[i - 1], units[i]) && stemAround(text, i)) return true;
    }
  }
#endif
  for (; at < size; ++at) {
    if (isStemPair(units[at - 1], units[at]) && stemAround(text, at)) return true;
  }
  return false;
}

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
