#pragma once

#include <QUrl>

namespace veyrun {

// Hands a web address to something outside the app that shows it.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when nothing could take the address.
  [[nodiscard]] virtual bool open(const QUrl& url) = 0;
};

}  // namespace veyrun
