#pragma once

#include <functional>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include "kavo/KavoSeams.h"
#include "widgets/EngineProvided.h"

namespace kavo {

// The module's modal layer, beside the shell's dialog queue: one modal at a time over a
// translucent barrier with the page behind it blurred. The QML layer in the window binds to
// it, as the singleton `KavoModal`. UI thread only.
class ModalLayer : public QObject, public veyrun::EngineProvided<ModalLayer> {
  Q_OBJECT
  Q_PROPERTY(bool active READ active NOTIFY changed)
  // The modal's QML, relative to the module's common folder, and its properties.
  Q_PROPERTY(QUrl source READ source NOTIFY changed)
  Q_PROPERTY(QVariantMap properties READ properties NOTIFY changed)
  Q_PROPERTY(bool barrierDismissible READ barrierDismissible NOTIFY changed)
  Q_PROPERTY(QColor barrierColor READ barrierColor NOTIFY changed)
  // The blur the page behind grows to, and how long the modal takes to come in.
  Q_PROPERTY(double blurSigma READ blurSigma NOTIFY changed)
  Q_PROPERTY(int enterMilliseconds READ enterMilliseconds NOTIFY changed)

 public:
  struct Modal {
    QUrl source;
    QVariantMap properties;
    bool barrierDismissible = true;
    // Translucent white unless the modal asks for another.
    QColor barrierColor = QColor(255, 255, 255, 0x66);
    double blurSigma = 4;
    int enterMilliseconds = 100;
    // The object behind the modal; it goes with the modal.
    QPointer<QObject> owner;
  };

  explicit ModalLayer(QObject* parent = nullptr);
  ~ModalLayer() override;

  // The run's layer, installed by the composition root.
  [[nodiscard]] static ModalLayer& instance();

  // Replaces any modal shown.
  void show(Modal modal);
  Q_INVOKABLE void close();
  // A tap on the barrier closes only a dismissible modal.
  Q_INVOKABLE void tapBarrier();
  // The back key: true when the layer took it (always while a modal shows).
  Q_INVOKABLE bool back();

  [[nodiscard]] bool active() const { return current.has_value(); }
  [[nodiscard]] QUrl source() const { return current ? current->source : QUrl(); }
  [[nodiscard]] QVariantMap properties() const {
    return current ? current->properties : QVariantMap();
  }
  [[nodiscard]] bool barrierDismissible() const { return current && current->barrierDismissible; }
  [[nodiscard]] QColor barrierColor() const {
    return current ? current->barrierColor : QColor(Qt::transparent);
  }
  [[nodiscard]] double blurSigma() const { return current ? current->blurSigma : 0; }
  [[nodiscard]] int enterMilliseconds() const { return current ? current->enterMilliseconds : 0; }

 Q_SIGNALS:
  void changed();

 private:
  void dropOwner();
  std::optional<Modal> current;
};

// The module's message dialog: a title, an optional content, cancel and confirm.
class MessageDialog : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the modal layer's message dialogs")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QUrl contentSource READ contentSource CONSTANT)
  Q_PROPERTY(QVariantMap contentProperties READ contentProperties CONSTANT)

 public:
  struct Options {
    bool barrierDismissible = true;
    QUrl contentSource{};
    QVariantMap contentProperties{};
    std::function<void()> onCancel{};
  };

  MessageDialog(ModalLayer& layer, QString title, std::function<void()> onConfirm, Options options);

  [[nodiscard]] QString title() const { return dialogTitle; }
  [[nodiscard]] QUrl contentSource() const { return options.contentSource; }
  [[nodiscard]] QVariantMap contentProperties() const { return options.contentProperties; }

  // Calls the confirm handler only: it closes the dialog when it should.
  Q_INVOKABLE void confirm();
  // Calls the cancel handler, or closes the dialog when there is none.
  Q_INVOKABLE void cancel();

 private:
  ModalLayer& layer;
  QString dialogTitle;
  std::function<void()> onConfirm;
  Options options;
};

// Shows the message dialog on the layer and returns at once.
void showMessageDialog(ModalLayer& layer, const QString& title, std::function<void()> onConfirm,
                       MessageDialog::Options options = {});

// The module start's message dialogs on the module's modal layer: the title, the content as
// text, cancel and confirm; confirming closes the dialog and then runs the handler.
class ModalMessageDialogs final : public MessageDialogs {
 public:
  explicit ModalMessageDialogs(ModalLayer& layer) : layer(layer) {}
  void showMessageDialog(const QString& title, const QString& content,
                         std::function<void()> onConfirm) override;

 private:
  ModalLayer& layer;
};

}  // namespace kavo
