#include "widgets/dialog/BaseDialog.h"

#include <QJSEngine>
#include <QPointer>

#include "app/Messages.h"

namespace veyrun {

BaseDialog::BaseDialog(BaseDialogOptions given, QObject* parent)
    : QObject(parent), options(std::move(given)) {
  // QML only borrows the dialog; its owner (the queue or a screen) frees it.
  QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
  if (!options.confirmText) {
    options.confirmText = Messages::text(QStringLiteral("confirm"), QStringLiteral("Confirm"));
  }
  if (!options.cancelText) {
    options.cancelText = Messages::text(QStringLiteral("cancel"), QStringLiteral("Cancel"));
  }
}

void BaseDialog::setDismissable(bool dismissable) {
  if (options.dismissable == dismissable) return;
  options.dismissable = dismissable;
  Q_EMIT dismissableChanged();
}

void BaseDialog::confirm() {
  if (!options.showConfirm) return;
  run(options.onConfirm);
}

void BaseDialog::cancel() {
  if (!options.showCancel) return;
  run(options.onCancel);
}

void BaseDialog::run(const DialogAction& action) {
  if (closing) return;
  if (!action) {
    close();
    return;
  }
  // A copy: the action may replace or free what holds the original.
  const DialogAction call = action;
  call(*this);
}

QStringList BaseDialog::linkTexts() const {
  QStringList texts;
  for (const DialogLink& link : options.links) texts << link.text;
  return texts;
}

void BaseDialog::openLink(int index) {
  if (closing || index < 0 || index >= static_cast<int>(options.links.size())) return;
  // A copy: closing may free the queue entry that owns this dialog's options.
  const std::function<void()> open = options.links[static_cast<size_t>(index)].open;
  close();
  if (open) open();
}

void BaseDialog::pressKey(int key) {
  if (isBackKey(key) && options.dismissable) close();
}

void BaseDialog::close() {
  if (closing) return;
  closing = true;
  Q_EMIT closeRequested();
}

bool BaseDialog::isBackKey(int key) {
  return key == Qt::Key_Escape || key == Qt::Key_Back;
}

}  // namespace veyrun
