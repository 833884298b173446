#pragma once

#include <functional>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

namespace veyrun {

// What the update dialog shows while a firmware package is fetched; its QML binds to it. The
// update button runs the tool's check and download. UI thread only.
class FirmwareUpdateDialog final : public QObject {
  Q_OBJECT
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
// binds to `dialog`. UI thread only.
class FirmwareDialogLayer final : public QObject {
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

}  // namespace veyrun
