/*
 * Turns the WWW-Authenticate fields of a refused request into the Authorization value of the
 * requests after it. learn() parses the fields and keeps either an answerable Digest challenge or
 * the fact that Basic was asked for; authorization() then builds each value from that kept state.
 * DigestChallenge::of lets through only challenges that hashOf and qopOf accept, and
 * authorization() dereferences both results unchecked, so a challenge must not reach it by another
 * way.
 */
#include "common/webdav/DigestAccount.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

namespace veyrun {
namespace {

// One challenge: its scheme and its parameters.
struct Challenge {
  QByteArray scheme;
  QMap<QByteArray, QByteArray> params;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The challenges of a WWW-Authenticate value: `Digest realm="a, b", nonce="n", Basic realm=x`.
// A quoted text may hold commas and escaped quotes; a token followed by a blank and a name with
// "=" starts the next challenge.
QList<Challenge> challengesOf(const QByteArray& value) {
  QList<Challenge> found;
  qsizetype at = 0;
  const qsizetype end = value.size();
  const auto skipBlanks = [&] {
    while (at < end && (isBlank(value[at]) || value[at] == ',')) ++at;
  };
  const auto token = [&] {
    const qsizetype from = at;
    while (at < end && !isBlank(value[at]) && value[at] != ',' && value[at] != '=') ++at;
    return value.mid(from, at - from);
  };
  while (true) {
    skipBlanks();
    if (at >= end) break;
    // Kept so that a stray parameter can be skipped from its own beginning.
    const qsizetype start = at;
    const QByteArray word = token();
    while (at < end && isBlank(value[at])) ++at;
    // What follows the word decides its role: "=" makes it a parameter of the last challenge
    // found, anything else makes it the scheme of a new one.
    if (at < end && value[at] == '=' && !found.isEmpty()) {
      // A parameter of the current challenge.
      ++at;
      while (at < end && isBlank(value[at])) ++at;
      QByteArray text;
      if (at < end && value[at] == '"') {
        ++at;
        while (at < end && value[at] != '"') {
          // Drops the backslash and takes the next character as it is, so an escaped quote does
          // not end the text: "a\"b" gives a"b.
          if (value[at] == '\\' && at + 1 < end) ++at;
          text += value[at++];
        }
        // Steps over the closing quote. When the quote is missing, this leaves the position one
        // past the end, which is why the loops compare with < and >=.
        ++at;
      } else {
        text = token();
      }
      found.last().params.insert(word.toLower(), text);
      continue;
    }
    if (at < end && value[at] == '=') {
      // A parameter before any scheme: not a challenge.
      at = start + word.size() + 1;
      continue;
    }
    found.append(Challenge{word.toLower(), {}});
  }
  return found;
}

std::optional<QCryptographicHash::Algorithm> hashOf(const QByteArray& algorithm) {
  const QByteArray name = algorithm.toUpper();
  // A challenge without an algorithm means MD5. The "-sess" forms use the same hash and differ
  // only in how authorization() derives ha1.
  if (name.isEmpty() || name == "MD5" || name == "MD5-SESS") return QCryptographicHash::Md5;
  if (name == "SHA-256" || name == "SHA-256-SESS") return QCryptographicHash::Sha256;
  return std::nullopt;
}

// "auth" when the server offers it, empty when it names no quality of protection, none when
// it offers only what this client does not do (auth-int).
std::optional<QByteArray> qopOf(const QMap<QByteArray, QByteArray>& params) {
  // An empty value and none differ: empty selects the older response without count and cnonce,
  // none makes the challenge unanswerable.
  if (!params.contains("qop")) return QByteArray();
  for (const QByteArray& offered : params.value("qop").split(',')) {
    if (offered.trimmed().toLower() == "auth") return QByteArray("auth");
  }
  return std::nullopt;
}

QByteArray quoted(const QByteArray& text) {
  QByteArray escaped = text;
  // Backslashes go first; in the other order the ones added before quotes would be doubled too.
  escaped.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + escaped + '"';
}

}  // namespace

std::optional<DigestChallenge> DigestChallenge::of(const AnswerHead& head) {
  for (const auto& [name, value] : head.fields) {
    if (name != "www-authenticate") continue;
    for (const Challenge& challenge : challengesOf(value)) {
      if (challenge.scheme != "digest" || !challenge.params.contains("nonce")) continue;
      if (!hashOf(challenge.params.value("algorithm")) || !qopOf(challenge.params)) continue;
      return DigestChallenge{challenge.params};
    }
  }
  return std::nullopt;
}

bool DigestChallenge::isStale() const {
  return params.value("stale").toLower() == "true";
}

bool DirectAccount::learn(const AnswerHead& refusal) {
  if (auto challenge = DigestChallenge::of(refusal)) {
    // Digest whenever offered: the password never goes out.
    digest = std::move(challenge);
    basic = false;
    // The count belongs to one nonce, so a new challenge starts it over and its first request
    // carries 00000001.
    nonceCount = 0;
    return true;
  }
  // Without an answerable Digest, the earlier challenge is dropped even when this returns false,
  // so no outdated account is sent.
  forget();
  if (!refusal.asksOnlyBasic()) return false;
  basic = true;
  return true;
}

std::optional<QByteArray> DirectAccount::authorization(const QByteArray& verb,
                                                       const QByteArray& target) {
  if (basic) {
    // As the network manager encodes it.
    return "Basic " + (user + ':' + password).toLatin1().toBase64();
  }
  if (!digest) return std::nullopt;
  const auto& params = digest->params;
  const QByteArray algorithm = params.value("algorithm");
  const QCryptographicHash::Algorithm hash = *hashOf(algorithm);
  const auto hex = [hash](const QByteArray& text) {
    return QCryptographicHash::hash(text, hash).toHex();
  };
  const QByteArray realm = params.value("realm");
  const QByteArray nonce = params.value("nonce");
  const QByteArray qop = *qopOf(params);
  const QByteArray cnonce = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
  // Each call uses up one count, so call this once per request sent. The count is eight hex
  // digits: the tenth request has 0000000a.
  const QByteArray count = QByteArray::number(++nonceCount, 16).rightJustified(8, '0');
  QByteArray ha1 = hex(user.toUtf8() + ':' + realm + ':' + password.toUtf8());
  if (algorithm.toLower().endsWith("-sess")) ha1 = hex(ha1 + ':' + nonce + ':' + cnonce);
  // The target must be the exact text of the request line, since the server hashes what it
  // received.
  const QByteArray ha2 = hex(verb + ':' + target);
  const QByteArray response =
      qop.isEmpty() ? hex(ha1 + ':' + nonce + ':' + ha2)
                    : hex(ha1 + ':' + nonce + ':' + count + ':' + cnonce + ':' + qop + ':' + ha2);
  QByteArray value = "Digest username=" + quoted(user.toUtf8()) + ", realm=" + quoted(realm) +
                     ", nonce=" + quoted(nonce) + ", uri=" + quoted(target) +
                     ", response=" + quoted(response);
  if (!algorithm.isEmpty()) value += ", algorithm=" + algorithm;
  if (params.contains("opaque")) value += ", opaque=" + quoted(params.value("opaque"));
  // These are the same texts that went into the response hash; the server needs them to compute it
  // again.
  if (!qop.isEmpty()) value += ", qop=" + qop + ", nc=" + count + ", cnonce=" + quoted(cnonce);
  return value;
}

}  // namespace veyrun
