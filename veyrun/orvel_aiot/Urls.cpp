/*
 * Joins scheme, host and path into a base without a trailing slash, so callers append paths that
 * begin with one.
 */
#include "orvel_aiot/Urls.h"

namespace orvel_aiot {

QString Urls::aiot() const {
  return isTest ? QStringLiteral("http://") + testHost + QStringLiteral("/aiot")
                : QStringLiteral("https://") + prodHost + QStringLiteral("/aiot");
}

}  // namespace orvel_aiot
