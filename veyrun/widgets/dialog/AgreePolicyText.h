#pragma once

#include <QString>

namespace veyrun {

// The texts of the consent window in the current language.
class AgreePolicyText {
 public:
  // The consent summary for `appName`; the Chinese wording when `isZh`.
  [[nodiscard]] static QString summary(const QString& appName, bool isZh);
  // The agreement names in their brackets, as they appear in the summary.
  [[nodiscard]] static QString userAgreementKey();
  [[nodiscard]] static QString privacyAgreementKey();
  [[nodiscard]] static QString userAgreementName();
  [[nodiscard]] static QString privacyAgreementName();
  [[nodiscard]] static QString title();
  [[nodiscard]] static QString agreeText();
  [[nodiscard]] static QString disagreeText();
};

}  // namespace veyrun
