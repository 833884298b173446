/*
 * Runs the log export as a chain of steps: a question, the export coroutine, then a warning toast
 * or a modal result dialog. Context holds only references and is copied into each step, so no page
 * object has to live between them. The content object made at the end gives the dialog its texts
 * and closes the layer it was shown on.
 */
#include "ui/debug/log/LogExportPage.h"

#include <QColor>
#include <QUrl>

#include "app/Messages.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/common/ModalLayer.h"
#include "ui/debug/log/LogExportHelper.h"
#include "utils/Detached.h"

namespace veyrun {

namespace logexport {

ExportProgressContent::ExportProgressContent(kavo::ExportInfo info, kavo::ModalLayer& layer,
                                             QObject* parent)
    : QObject(parent), info(std::move(info)), layer(layer) {}

QString ExportProgressContent::title() const {
  return Messages::text(QStringLiteral("exportLog"), QStringLiteral("Export Log"));
}

QString ExportProgressContent::imageSource() const {
  return QStringLiteral("icon_file_export_success.png");
}

QString ExportProgressContent::buttonText() const {
  return Messages::text(QStringLiteral("confirm"), QStringLiteral("Confirm"));
}

void ExportProgressContent::close() {
  layer.close();
}

}  // namespace logexport

void LogExportPage::show(Context context) {
  kavo::showMessageDialog(context.layer,
                          Messages::text(QStringLiteral("exportLog"), QStringLiteral("Export Log")),
                          [context] {
                            // Not waited for: the question goes at once and the export runs on.
                            detach(startExport(context));
                            context.layer.close();
                          });
}

// The barrier is white at alpha 0x3d, 61 of 255, so about 24% opaque over the blurred screen.
void LogExportPage::showProgressDialog(Context context, logexport::ExportProgressContent* content) {
  // Modal: neither a tap beside it nor the back key closes it; its button does.
  context.layer.show(
      {.source = QUrl(QStringLiteral("../../../ui/debug/log/ExportProgressContent.qml")),
       .properties = {{QStringLiteral("content"), QVariant::fromValue<QObject*>(content)}},
       .barrierDismissible = false,
       .barrierColor = QColor(255, 255, 255, 0x3d),
       .blurSigma = 4,
       .enterMilliseconds = 100,
       .owner = content});
}

// Context comes by value so that the coroutine keeps its own copy once the question's callback is
// gone; the helper likewise lives in the coroutine until the export ends.
QCoro::Task<> LogExportPage::startExport(Context context) {
  LogExportHelper helper;
  const kavo::ExportInfo result = co_await helper.start();
  // Only the error state takes the toast path, with the result's data as its message, or an empty
  // text when there is none.
  if (result.state == kavo::ExportState::error) {
    kavo::showToast(context.toasts, result.data.value_or(QString()), kavo::HintLevel::warning);
    co_return;
  }
  showProgressDialog(context,
                     new logexport::ExportProgressContent(
                         {.state = kavo::ExportState::end, .data = result.data}, context.layer));
}

}  // namespace veyrun
