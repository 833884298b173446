#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "widgets/EngineProvided.h"
#include "widgets/dialog/DialogLayer.h"

namespace veyrun {

// The main window's dialog layer as QML sees it: the dialog on screen, if any,
// for the QML body to bind to. It hands the queue's dismissal back as soon as
// the dialog asks to close, since the QML body closes without animation.
// UI thread only.
class QmlDialogLayer : public QObject, public DialogLayer, public EngineProvided<QmlDialogLayer> {
  Q_OBJECT
  Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
  Q_PROPERTY(veyrun::BaseDialog* dialog READ dialog NOTIFY currentChanged)
  Q_PROPERTY(bool isSimple READ isSimple NOTIFY currentChanged)

 public:
  explicit QmlDialogLayer(QObject* parent = nullptr);
  ~QmlDialogLayer() override;

  void present(const DialogRequest& request) override;
  // Shows a dialog at once, outside the queue (a screen's own warning), above the queued one
  // on screen, which shows again when it closes. A second one replaces the first. The layer
  // owns it and deletes it after it closed.
  void showDirect(std::unique_ptr<BaseDialog> dialog);

  [[nodiscard]] bool showing() const { return direct || current.dialog != nullptr; }
  [[nodiscard]] BaseDialog* dialog() const { return direct ? direct.data() : current.dialog; }
  [[nodiscard]] bool isSimple() const { return !direct && current.kind == DialogKind::simple; }

  // A key pressed while a dialog is up goes to that dialog; without one it is ignored.
  Q_INVOKABLE void pressKey(int key);

 Q_SIGNALS:
  void currentChanged();

 private:
  void closed();
  void directClosed();

  DialogRequest current;
  QMetaObject::Connection closeConnection;
  QPointer<BaseDialog> direct;
  QMetaObject::Connection directConnection;
};

}  // namespace veyrun
