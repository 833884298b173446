#include "kavo/rtk/core/SentenceRedaction.h"

#include <optional>

namespace kavo {
namespace {

// The field (counted from 0 after the name) that holds the password.
std::optional<qsizetype> secretField(QStringView name) {
  if (name == u"NTRIP") return 4;
  if (name == u"APNMES") return 2;
  if (name == u"NTRIPMES") return 5;
  if (name == u"APN") return 3;
  return std::nullopt;
}

bool endsBody(QChar c) {
  return c == u'*' || c == u'$' || c == u'#' || c == u'\r' || c == u'\n';
}

// Appends one sentence starting at "$OV," with its secret masked; gives where it ended.
qsizetype appendRedacted(QStringView text, qsizetype start, QString& out) {
  qsizetype end = start + 1;
  while (end < text.size() && !endsBody(text[end])) ++end;
  const QStringView body = text.sliced(start, end - start);
  const auto parts = body.split(u',');
  const auto secret = parts.size() > 1 ? secretField(parts[1]) : std::nullopt;
  if (!secret || parts.size() <= *secret + 2 || parts[*secret + 2].isEmpty()) {
    out += body;
    return end;
  }
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) out += u',';
    out += i == *secret + 2 ? QStringView(u"***") : parts[i];
  }
  return end;
}

}  // namespace

QString redactSentences(QStringView text) {
  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  while (at < text.size()) {
    if (text[at] == u'$' && text.sliced(at).startsWith(u"$OV,")) {
      at = appendRedacted(text, at, out);
    } else {
      out += text[at];
      ++at;
    }
  }
  return out;
}

}  // namespace kavo
