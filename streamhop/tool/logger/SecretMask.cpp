#include "tool/logger/SecretMask.h"

#include <algorithm>

namespace streamhop {

void SecretMask::add(const QString& secret) {
  if (secret.isEmpty()) return;
  std::lock_guard lock(mutex);
  if (std::find(secrets.begin(), secrets.end(), secret) != secrets.end()) return;
  secrets.push_back(secret);
  // Longest first, so a secret that contains another is hidden whole.
  std::sort(secrets.begin(), secrets.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString SecretMask::apply(QString text) const {
  std::lock_guard lock(mutex);
  for (const QString& secret : secrets) text.replace(secret, QStringLiteral("***"));
  return text;
}

}  // namespace streamhop
