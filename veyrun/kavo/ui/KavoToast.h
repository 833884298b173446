#pragma once

#include <QColor>
#include <QString>

namespace veyrun {
class ToastService;
}

namespace kavo {

enum class HintLevel { normal, warning, error };

// The toast background of each level.
[[nodiscard]] QColor hintColor(HintLevel level);

// A short toast at the centre on the shell's layer, in the level's colour; returns at once.
void showToast(veyrun::ToastService& toasts, const QString& message,
               HintLevel level = HintLevel::normal);
// The same on the run's toast service.
void showToast(const QString& message, HintLevel level = HintLevel::normal);

}  // namespace kavo
