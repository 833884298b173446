/*
 * Turns each HTTP error kind into a fixed text equal to its enumerator's name.
 */
#include "slam/service/HttpFailure.h"

namespace veyrun {

QString httpErrorKindName(HttpErrorKind kind) {
  // Without a default case, compilers can warn when a new kind is not handled.
  switch (kind) {
    case HttpErrorKind::connectionTimeout:
      return QStringLiteral("connectionTimeout");
    case HttpErrorKind::receiveTimeout:
      return QStringLiteral("receiveTimeout");
    case HttpErrorKind::badResponse:
      return QStringLiteral("badResponse");
    case HttpErrorKind::cancel:
      return QStringLiteral("cancel");
    case HttpErrorKind::connectionError:
      return QStringLiteral("connectionError");
    case HttpErrorKind::unknown:
      return QStringLiteral("unknown");
  }
  // Reached only by a value outside the enumerators; gives a null string.
  return {};
}

}  // namespace veyrun
