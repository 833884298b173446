#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace veyrun {

class BaseDialog;

// A button's action. It gets the dialog it came from; once it is set, closing
// the dialog (dialog.close()) is the action's task.
using DialogAction = std::function<void(BaseDialog& dialog)>;

// A tappable text under the content; the dialog closes first, then `open` runs, so what it
// opens is not hidden behind the dialog.
struct DialogLink {
  QString text;
  std::function<void()> open;
};

// What a standard dialog is made from. Absent texts become the messages
// `confirm` and `cancel` of the current language.
struct BaseDialogOptions {
  std::optional<QString> title{};
  QString content{};
  std::vector<DialogLink> links{};
  DialogAction onConfirm{};
  DialogAction onCancel{};
  bool showConfirm = true;
  bool showCancel = true;
  std::optional<QString> confirmText{};
  std::optional<QString> cancelText{};
  bool dismissable = false;
  // The confirm button warns: the action cannot be taken back.
  bool confirmDestructive = false;
  // A screen's own part of the body under the content: a QML file named relative to the
  // dialog body's folder, given `contentModel` as its `model`. The model must outlive the
  // dialog.
  QString contentPath{};
  QObject* contentModel = nullptr;
};

// The standard dialog: an optional title, a content text and up to two buttons.
// The QML body binds to it and pops its route on closeRequested(); every text
// is shown as plain text. UI thread only.
class BaseDialog : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the dialog queue")
  Q_PROPERTY(bool hasTitle READ hasTitle CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString content READ content CONSTANT)
  Q_PROPERTY(QStringList linkTexts READ linkTexts CONSTANT)
  Q_PROPERTY(bool showConfirm READ showConfirm CONSTANT)
  Q_PROPERTY(bool showCancel READ showCancel CONSTANT)
  Q_PROPERTY(bool confirmDestructive READ confirmDestructive CONSTANT)
  Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
  Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
  Q_PROPERTY(bool dismissable READ dismissable WRITE setDismissable NOTIFY dismissableChanged)
  Q_PROPERTY(bool isClosing READ isClosing NOTIFY closeRequested)
  Q_PROPERTY(QString contentPath READ contentPath CONSTANT)
  Q_PROPERTY(QObject* contentModel READ contentModel CONSTANT)

 public:
  explicit BaseDialog(BaseDialogOptions options, QObject* parent = nullptr);

  [[nodiscard]] bool hasTitle() const { return options.title.has_value(); }
  [[nodiscard]] QString title() const { return options.title.value_or(QString()); }
  [[nodiscard]] QString content() const { return options.content; }
  [[nodiscard]] QStringList linkTexts() const;
  [[nodiscard]] bool showConfirm() const { return options.showConfirm; }
  [[nodiscard]] bool showCancel() const { return options.showCancel; }
  [[nodiscard]] bool confirmDestructive() const { return options.confirmDestructive; }
  [[nodiscard]] QString confirmText() const { return *options.confirmText; }
  [[nodiscard]] QString cancelText() const { return *options.cancelText; }
  [[nodiscard]] bool dismissable() const { return options.dismissable; }
  void setDismissable(bool dismissable);
  [[nodiscard]] bool isClosing() const { return closing; }
  [[nodiscard]] QString contentPath() const { return options.contentPath; }
  [[nodiscard]] QObject* contentModel() const { return options.contentModel; }

  // The confirm button: its action, or closing without one.
  Q_INVOKABLE void confirm();
  // The cancel button: its action, or closing without one.
  Q_INVOKABLE void cancel();
  // The link at `index`: closes the dialog, then opens it; ignored once closing.
  Q_INVOKABLE void openLink(int index);
  // A key pressed while the dialog is up: the back key (Escape, Qt's Back)
  // closes a dismissable dialog without running its actions; others do nothing.
  Q_INVOKABLE void pressKey(int key);
  // Asks the dialog's route to close; later calls and button presses are
  // ignored, so a quick second tap never pops the page below.
  Q_INVOKABLE void close();

  [[nodiscard]] static bool isBackKey(int key);

 Q_SIGNALS:
  void closeRequested();
  void dismissableChanged();

 private:
  void run(const DialogAction& action);

  BaseDialogOptions options;
  bool closing = false;
};

}  // namespace veyrun
