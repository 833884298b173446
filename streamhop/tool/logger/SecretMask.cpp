/*
 * Replaces registered secrets in a text by asterisks. Changing a secret rebuilds one sorted list
 * under the mutex, and apply walks that list under the same mutex, so it never meets a half-built
 * one.
 */
#include "tool/logger/SecretMask.h"

#include <algorithm>

namespace streamhop {

void SecretMask::add(const QString& secret) {
  if (secret.isEmpty()) return;
  std::lock_guard lock(mutex);
  if (std::find(fixed.begin(), fixed.end(), secret) != fixed.end()) return;
  fixed.push_back(secret);
  rebuild();
}

void SecretMask::setLinkCode(const QString& code) {
  std::lock_guard lock(mutex);
  linkCode = code;
  rebuild();
}

// Called with mutex already held; it must not lock again, as std::mutex is not recursive.
void SecretMask::rebuild() {
  longestFirst = fixed;
  if (!linkCode.isEmpty()) longestFirst.push_back(linkCode);
  // Longest first, so a secret that contains another is hidden whole.
  std::sort(longestFirst.begin(), longestFirst.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString SecretMask::apply(QString text) const {
  std::lock_guard lock(mutex);
  for (const QString& secret : longestFirst) text.replace(secret, QStringLiteral("***"));
  return text;
}

}  // namespace streamhop
