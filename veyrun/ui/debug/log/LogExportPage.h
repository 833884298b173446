#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kavo/ui/file/ExportInfo.h"
#include "utils/OwnedTask.h"

namespace kavo {
class ModalLayer;
}

namespace veyrun {
class ToastService;

namespace logexport {

// The result dialog's content: title, success picture, the archive's path and
// the button that closes the dialog.
class ExportProgressContent : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(LogExportContent)
  QML_UNCREATABLE("made by the log export for its result dialog")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString imageSource READ imageSource CONSTANT)
  Q_PROPERTY(QString path READ path CONSTANT)
  Q_PROPERTY(QString buttonText READ buttonText CONSTANT)

 public:
  ExportProgressContent(kavo::ExportInfo info, kavo::ModalLayer& layer, QObject* parent = nullptr);

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString imageSource() const;
  [[nodiscard]] QString path() const { return info.data.value_or(QString()); }
  [[nodiscard]] QString buttonText() const;
  Q_INVOKABLE void close();

 private:
  kavo::ExportInfo info;
  kavo::ModalLayer& layer;
};

}  // namespace logexport

// The log export's dialog flow: confirmation, the archive, then its path or a
// warning toast.
class LogExportPage {
 public:
  // Where the flow shows its dialogs and toasts; both outlive the flow.
  struct Context {
    kavo::ModalLayer& layer;
    ToastService& toasts;
  };

  // Asks first; confirm starts the export and closes the question, cancel
  // only closes it.
  static void show(Context context);
  // Opens the modal result dialog with `content`, which goes with it.
  static void showProgressDialog(Context context, logexport::ExportProgressContent* content);

 private:
  static QCoro::Task<> startExport(Context context);
};

}  // namespace veyrun
