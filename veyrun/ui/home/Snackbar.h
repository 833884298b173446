#pragma once

#include <QString>

namespace veyrun {

// A short notice with a title over the page.
class Snackbar {
 public:
  virtual ~Snackbar() = default;
  virtual void showSnackbar(const QString& title, const QString& message) = 0;
};

}  // namespace veyrun
