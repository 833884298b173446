#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include "widgets/EngineProvided.h"

namespace veyrun {

// What the update dialog shows while a firmware package is fetched; its QML binds to it. The
// update button runs the tool's check and download. UI thread only.
class FirmwareUpdateDialog final : public QObject {
  Q_OBJECT
  // FirmwareUpdateDialog.qml is the dialog's own QML type.
  QML_NAMED_ELEMENT(FirmwareUpdateDialogModel)
  QML_UNCREATABLE("made by the firmware tool")
  Q_PROPERTY(QString topImage READ topImage CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
  Q_PROPERTY(QColor primaryColor READ primaryColor CONSTANT)
  Q_PROPERTY(QColor accentColor READ accentColor CONSTANT)
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

 public:
  struct Texts {
    QString title;
    QString text;
    QString buttonText;
  };

  FirmwareUpdateDialog(Texts texts, std::function<void()> onUpdate, QObject* parent = nullptr);

  [[nodiscard]] QString topImage() const { return QStringLiteral("images/update_top_image.png"); }
  [[nodiscard]] QString title() const { return texts.title; }
  [[nodiscard]] QString text() const { return texts.text; }
  [[nodiscard]] QString buttonText() const { return texts.buttonText; }
  [[nodiscard]] static QColor primaryColor() { return QColor::fromRgba(0xFF3F67FF); }
  [[nodiscard]] static QColor accentColor() { return QColor::fromRgba(0x5AFFAC5D); }
  [[nodiscard]] double progress() const { return shownProgress; }
  void setProgress(double progress);

  // The update button.
  Q_INVOKABLE void update();

 signals:
  void progressChanged();

 private:
  Texts texts;
  std::function<void()> onUpdate;
  double shownProgress = 0.0;
};

// Where the app's window shows the one open update dialog, modal above the pages; its QML host
// binds to `dialog`; QML reads it as the singleton FirmwareDialogLayer. UI thread only.
class FirmwareDialogLayer final : public QObject, public EngineProvided<FirmwareDialogLayer> {
  Q_OBJECT
  Q_PROPERTY(veyrun::FirmwareUpdateDialog* dialog READ dialog NOTIFY dialogChanged)

 public:
  using QObject::QObject;

  [[nodiscard]] FirmwareUpdateDialog* dialog() const { return shown.data(); }
  void open(FirmwareUpdateDialog& dialog);
  // Closes the dialog when it is the one shown.
  void close(const FirmwareUpdateDialog& dialog);

 signals:
  void dialogChanged();

 private:
  QPointer<FirmwareUpdateDialog> shown;
};

namespace qml {

// Declared beside the class: Qt 6.4 makes a fresh instance of a default-constructible singleton
// class instead of asking its create().
struct FirmwareDialogLayerSingleton {
  Q_GADGET
  QML_FOREIGN(veyrun::FirmwareDialogLayer)
  QML_NAMED_ELEMENT(FirmwareDialogLayer)
  QML_SINGLETON

 public:
  static FirmwareDialogLayer* create(QQmlEngine* engine, QJSEngine* script) {
    return EngineProvided<FirmwareDialogLayer>::create(engine, script);
  }
};

}  // namespace qml
}  // namespace veyrun
