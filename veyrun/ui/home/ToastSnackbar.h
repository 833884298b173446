#pragma once

#include "ui/home/Snackbar.h"

namespace veyrun {

class ToastService;

// Snackbar on the app's toast layer: title and message on two lines. `toasts` outlives it.
class ToastSnackbar final : public Snackbar {
 public:
  explicit ToastSnackbar(ToastService& toasts) : toasts(toasts) {}

  void showSnackbar(const QString& title, const QString& message) override;

 private:
  ToastService& toasts;
};

}  // namespace veyrun
