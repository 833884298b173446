/*
 * Passes progress to the dialog's bindings and the button press back to the callback, while the
 * layer tracks the one dialog shown.
 */
#include "slam/firmware/FirmwareUpdateDialog.h"

namespace veyrun {

FirmwareUpdateDialog::FirmwareUpdateDialog(Texts texts, std::function<void()> onUpdate,
                                           QObject* parent)
    : QObject(parent), texts(std::move(texts)), onUpdate(std::move(onUpdate)) {}

void FirmwareUpdateDialog::setProgress(double progress) {
  // An equal value ends here, so bindings are not woken for nothing.
  if (progress == shownProgress) return;
  shownProgress = progress;
  emit progressChanged();
}

void FirmwareUpdateDialog::update() {
  if (onUpdate) onUpdate();
}

void FirmwareDialogLayer::open(FirmwareUpdateDialog& dialog) {
  if (shown == &dialog) return;
  shown = &dialog;
  // A dialog that goes away closes itself.
  connect(&dialog, &QObject::destroyed, this, [this] { emit dialogChanged(); });
  emit dialogChanged();
}

void FirmwareDialogLayer::close(const FirmwareUpdateDialog& dialog) {
  // A late close of one dialog must not hide another opened since.
  if (shown != &dialog) return;
  shown = nullptr;
  emit dialogChanged();
}

}  // namespace veyrun
