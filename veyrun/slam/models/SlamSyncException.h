#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

#include "slam/models/SyncErrorType.h"

namespace veyrun {

// Setting a scanner's clock failed; carried as an error value or thrown up to a
// controller's edge.
class SlamSyncException : public std::exception {
 public:
  explicit SlamSyncException(SyncErrorType type);

  [[nodiscard]] SyncErrorType type() const { return errorType; }
  // "SlamSyncException: SyncErrorType.<name>".
  [[nodiscard]] QString toString() const;
  [[nodiscard]] const char* what() const noexcept override { return utf8.constData(); }

 private:
  SyncErrorType errorType;
  QByteArray utf8;
};

}  // namespace veyrun
