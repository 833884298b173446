/*
 * Holds at most one modal and reports each change of it through a single signal, on which the QML
 * bindings read everything again. Whatever object stands behind a modal is scheduled for deletion
 * before that modal is replaced, closed or lost with the layer. Message dialogs build on this: the
 * dialog object is both a property of its modal and the modal's owner, and it calls back into the
 * layer to close itself.
 */
#include "kavo/ui/common/ModalLayer.h"

#include "utils/AppInstance.h"

namespace kavo {

ModalLayer::ModalLayer(QObject* parent) : QObject(parent) {}

ModalLayer::~ModalLayer() {
  dropOwner();
}

ModalLayer& ModalLayer::instance() {
  return veyrun::AppInstance<ModalLayer>::get();
}

void ModalLayer::show(Modal modal) {
  dropOwner();
  current = std::move(modal);
  Q_EMIT changed();
}

void ModalLayer::close() {
  if (!current) return;
  dropOwner();
  current.reset();
  Q_EMIT changed();
}

void ModalLayer::tapBarrier() {
  if (barrierDismissible()) close();
}

bool ModalLayer::back() {
  if (!current) return false;
  if (current->barrierDismissible) close();
  return true;
}

// Leaves `current` as it is, so callers replace or reset it afterwards. The owner is a QPointer
// and reads null if the object has already been destroyed.
void ModalLayer::dropOwner() {
  // A handler of the owner may be running: it goes on a later turn.
  if (current && current->owner) current->owner->deleteLater();
}

MessageDialog::MessageDialog(ModalLayer& layer, QString title, std::function<void()> onConfirm,
                             Options options)
    : QObject(&layer),
      layer(layer),
      dialogTitle(std::move(title)),
      onConfirm(std::move(onConfirm)),
      options(std::move(options)) {}

void MessageDialog::confirm() {
  if (onConfirm) onConfirm();
}

void MessageDialog::cancel() {
  if (options.onCancel) {
    options.onCancel();
  } else {
    layer.close();
  }
}

void showMessageDialog(ModalLayer& layer, const QString& title, std::function<void()> onConfirm,
                       MessageDialog::Options options) {
  // Copied out first because `options` is moved into the dialog on the next line.
  const bool dismissible = options.barrierDismissible;
  auto* dialog = new MessageDialog(layer, title, std::move(onConfirm), std::move(options));
  layer.show({.source = QUrl(QStringLiteral("KavoMessageDialog.qml")),
              .properties = {{QStringLiteral("dialog"), QVariant::fromValue<QObject*>(dialog)}},
              .barrierDismissible = dismissible,
              .blurSigma = 4,
              .enterMilliseconds = 100,
              .owner = dialog});
}

void ModalMessageDialogs::showMessageDialog(const QString& title, const QString& content,
                                            std::function<void()> onConfirm) {
  // The qualified name reaches the free function; unqualified, the lookup would stop at this
  // member of the same name.
  kavo::showMessageDialog(
      layer, title,
      [&layer = layer, onConfirm = std::move(onConfirm)] {
        // The handler may open a page: the dialog goes first.
        layer.close();
        // Closing has only queued the dialog's deletion, so this closure, which the dialog holds,
        // is still alive here.
        if (onConfirm) onConfirm();
      },
      MessageDialog::Options{.barrierDismissible = true,
                             .contentSource = QUrl(QStringLiteral("KavoMessageText.qml")),
                             .contentProperties = {{QStringLiteral("text"), content}},
                             .onCancel = {}});
}

}  // namespace kavo
