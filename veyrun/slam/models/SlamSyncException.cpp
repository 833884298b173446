/*
 * Stores the error text at construction for what(); toString() reads errorType there, so that
 * member must stay declared before utf8.
 */
#include "slam/models/SlamSyncException.h"

namespace veyrun {

SlamSyncException::SlamSyncException(SyncErrorType type)
    : errorType(type), utf8(toString().toUtf8()) {}

QString SlamSyncException::toString() const {
  return QStringLiteral("SlamSyncException: ") + syncErrorTypeText(errorType);
}

}  // namespace veyrun
