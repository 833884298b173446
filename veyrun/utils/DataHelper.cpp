/*
 * Hashes the UTF-8 form of a text, so the digest does not depend on the locale.
 */
#include "utils/DataHelper.h"

#include <QCryptographicHash>

namespace veyrun {

QString DataHelper::string2MD5(const QString& text) {
  return QString::fromLatin1(
      QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

}  // namespace veyrun
