#include "widgets/dialog/QmlDialogLayer.h"

#include <utility>

namespace veyrun {

QmlDialogLayer::QmlDialogLayer(QObject* parent) : QObject(parent) {}

QmlDialogLayer::~QmlDialogLayer() {
  QObject::disconnect(closeConnection);
  QObject::disconnect(directConnection);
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

void QmlDialogLayer::showDirect(std::unique_ptr<BaseDialog> dialog) {
  if (!dialog) return;
  if (direct) directClosed();
  dialog->setParent(this);
  direct = dialog.release();
  directConnection = connect(direct, &BaseDialog::closeRequested, this,
                             &QmlDialogLayer::directClosed, Qt::UniqueConnection);
  Q_EMIT currentChanged();
}

void QmlDialogLayer::pressKey(int key) {
  if (BaseDialog* shown = dialog()) shown->pressKey(key);
}

void QmlDialogLayer::directClosed() {
  QObject::disconnect(directConnection);
  // Deleted a turn later: the QML body may still read it while it pops.
  if (direct) direct->deleteLater();
  direct.clear();
  Q_EMIT currentChanged();
}

void QmlDialogLayer::closed() {
  QObject::disconnect(closeConnection);
  // Cleared before the queue hears of it: dismissed() may present the next one.
  auto done = std::exchange(current, DialogRequest{});
  Q_EMIT currentChanged();
  if (done.dismissed) done.dismissed();
}

}  // namespace veyrun
