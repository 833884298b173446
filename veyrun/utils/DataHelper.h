#pragma once

#include <QString>

namespace veyrun {

// Small digests of texts shared by the cloud-facing code.
class DataHelper {
 public:
  // The MD5 digest of the text's UTF-8 bytes as 32 lower-case hex digits.
  [[nodiscard]] static QString string2MD5(const QString& text);
};

}  // namespace veyrun
