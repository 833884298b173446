#include "widgets/dialog/QmlDialogLayer.h"

#include <utility>

namespace veyrun {

QmlDialogLayer::QmlDialogLayer(QObject* parent) : QObject(parent) {}

QmlDialogLayer::~QmlDialogLayer() {
  QObject::disconnect(closeConnection);
}

void QmlDialogLayer::present(const DialogRequest& request) {
  // The queue shows one dialog at a time; a stray second one replaces the
  // first, whose dismissal must still reach the queue.
  if (showing()) closed();
  current = request;
  if (current.dialog) {
    closeConnection = connect(current.dialog, &BaseDialog::closeRequested, this,
                              &QmlDialogLayer::closed, Qt::UniqueConnection);
  }
  Q_EMIT currentChanged();
}

void QmlDialogLayer::pressKey(int key) {
  if (current.dialog) current.dialog->pressKey(key);
}

void QmlDialogLayer::closed() {
  QObject::disconnect(closeConnection);
  // Cleared before the queue hears of it: dismissed() may present the next one.
  auto done = std::exchange(current, DialogRequest{});
  Q_EMIT currentChanged();
  if (done.dismissed) done.dismissed();
}

}  // namespace veyrun
