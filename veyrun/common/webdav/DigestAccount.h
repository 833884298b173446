#pragma once

#include <optional>

#include <QByteArray>
#include <QMap>
#include <QString>

#include "common/webdav/AnswerHead.h"

namespace veyrun {

// One Digest challenge of a WWW-Authenticate field, with its parameters by lower-case name.
struct DigestChallenge {
  QMap<QByteArray, QByteArray> params;

  // The first Digest challenge of the head whose algorithm (MD5 or SHA-256, plain or "-sess")
  // and quality of protection ("auth" or none) can be answered.
  [[nodiscard]] static std::optional<DigestChallenge> of(const AnswerHead& head);
  // The server took the account but the nonce had expired.
  [[nodiscard]] bool isStale() const;
};

// The account a server asked for on the client's own connections: Basic, or Digest answered
// for each request from the last challenge with a counted nonce.
class DirectAccount {
 public:
  DirectAccount(QString user, QString password)
      : user(std::move(user)), password(std::move(password)) {}

  // The Authorization value for a request, none until a server asked for an account.
  [[nodiscard]] std::optional<QByteArray> authorization(const QByteArray& verb,
                                                        const QByteArray& target);
  // Takes up what a 401 answer asks for; false when it asks for nothing this client speaks.
  bool learn(const AnswerHead& refusal);
  void forget() {
    basic = false;
    digest.reset();
  }
  [[nodiscard]] bool knows() const { return basic || digest.has_value(); }

 private:
  QString user;
  QString password;
  bool basic = false;
  std::optional<DigestChallenge> digest;
  quint32 nonceCount = 0;
};

}  // namespace veyrun
