#pragma once

#include <functional>
#include <vector>

#include <QStringList>

#include "widgets/dialog/DialogLayer.h"

namespace veyrun::test {

// A dialog layer that records what it puts on screen and pops a dialog's route
// when the dialog asks, at once or when the test lets the pop finish.
class FakeDialogLayer final : public DialogLayer {
 public:
  enum class Pop { immediate, deferred };
  explicit FakeDialogLayer(Pop pop = Pop::immediate) : pop(pop) {}

  void present(const DialogRequest& request) override {
    shown.push_back(request);
    QObject::connect(request.dialog, &BaseDialog::closeRequested, request.dialog,
                     [this, dismissed = request.dismissed] {
                       if (pop == Pop::immediate) {
                         dismissed();
                       } else {
                         popping.push_back(dismissed);
                       }
                     });
  }

  // Completes the route pops that were asked for.
  void finishPops() {
    auto done = std::exchange(popping, {});
    for (auto& dismissed : done) dismissed();
  }

  [[nodiscard]] BaseDialog& top() const { return *shown.back().dialog; }
  [[nodiscard]] QStringList titles() const {
    QStringList result;
    for (const auto& request : shown) result << request.dialog->title();
    return result;
  }

  std::vector<DialogRequest> shown;

 private:
  Pop pop;
  std::vector<std::function<void()>> popping;
};

}  // namespace veyrun::test
