#pragma once

#include <QString>

namespace veyrun {

// The toast layer above the pages, as controllers use it. UI thread only.
class ToastLayer {
 public:
  virtual ~ToastLayer() = default;
  virtual void showToast(const QString& text) = 0;
};

}  // namespace veyrun
