#pragma once

#include <optional>

#include <QString>

#include "api/CloudRequest.h"

namespace veyrun::api {

// Prepares a cloud request: content type, per-path time-outs of scanner bases, language and
// product headers.
class RequestInterceptor {
 public:
  static constexpr const char* product = "VEYRUN";

  static void onRequest(CloudRequest& request, const CloudDeps& deps);
  // "en" without a locale, "zh" for zh-CN, else the locale's language tag.
  [[nodiscard]] static QString getAcceptLanguage(const std::optional<SupportedLocale>& locale);
};

}  // namespace veyrun::api
