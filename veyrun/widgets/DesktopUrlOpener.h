#pragma once

#include "widgets/UrlOpener.h"

namespace veyrun {

// The system's web browser, through the desktop's URL handler.
class DesktopUrlOpener final : public UrlOpener {
 public:
  [[nodiscard]] bool open(const QUrl& url) override;
};

}  // namespace veyrun
