#pragma once

#include <mutex>
#include <vector>

#include <QString>

namespace streamhop {

// The one choke point that keeps secrets out of every text the relay prints, logs or
// reports: the link code in use and the deployment's TURN passwords, each replaced by
// "***". Only those: a mask that kept every code ever set would blank more and more of
// the output. Thread-safe.
class SecretMask {
 public:
  // A secret of the deployment (a TURN password, also in its URI form), kept for the
  // program's life.
  void add(const QString& secret);
  // The link code in use; the previous one is no longer masked.
  void setLinkCode(const QString& code);
  [[nodiscard]] QString apply(QString text) const;

 private:
  void rebuild();

  mutable std::mutex mutex;
  std::vector<QString> fixed;
  QString linkCode;
  std::vector<QString> longestFirst;
};

}  // namespace streamhop
