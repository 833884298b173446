#pragma once

#include <mutex>
#include <vector>

#include <QString>

namespace streamhop {

// The one choke point that keeps secrets (the link code, TURN passwords) out of every
// text the relay prints or logs: each registered secret is replaced by "***".
// Thread-safe.
class SecretMask {
 public:
  void add(const QString& secret);
  [[nodiscard]] QString apply(QString text) const;

 private:
  mutable std::mutex mutex;
  std::vector<QString> secrets;
};

}  // namespace streamhop
