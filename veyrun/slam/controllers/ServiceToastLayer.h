#pragma once

#include "slam/controllers/ToastLayer.h"

namespace veyrun {

class ToastService;

// The toast layer on the app's ToastService; the service must outlive it.
class ServiceToastLayer : public ToastLayer {
 public:
  explicit ServiceToastLayer(ToastService& service) : service(service) {}
  void showToast(const QString& text) override;

 private:
  ToastService& service;
};

}  // namespace veyrun
