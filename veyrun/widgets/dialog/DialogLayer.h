#pragma once

#include <cstdint>
#include <functional>

#include "widgets/dialog/BaseDialog.h"
#include "widgets/dialog/DialogType.h"

namespace veyrun {

// Which body the layer draws: the standard dialog, or the simple dialog
// (one-line title, buttons always close it).
enum class DialogKind { standard, simple };

// One queued dialog as the layer puts it on screen.
struct DialogRequest {
  std::uint64_t id = 0;
  DialogType type{};
  DialogKind kind = DialogKind::standard;
  // Owned by the queue; valid until a turn of the event loop after dismissed().
  BaseDialog* dialog = nullptr;
  // To be called once, after the dialog's route has closed by whatever means.
  std::function<void()> dismissed{};
};

// The main window's dialog layer, which QML implements: it shows a request as a
// modal route over the root navigator whose barrier ignores taps, forwards key
// presses to the dialog, and pops the route on the dialog's closeRequested().
class DialogLayer {
 public:
  virtual ~DialogLayer() = default;
  virtual void present(const DialogRequest& request) = 0;
};

}  // namespace veyrun
