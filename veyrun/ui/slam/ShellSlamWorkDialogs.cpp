#include "ui/slam/ShellSlamWorkDialogs.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QScopeGuard>

#include "app/Preferences.h"
#include "ui/slam/SlamJobConfigController.h"
#include "utils/SignalWait.h"
#include "widgets/dialog/BaseDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"

Q_LOGGING_CATEGORY(lcWorkDialogs, "veyrun.SlamPage.dialogs")

namespace veyrun {

ShellSlamWorkDialogs::ShellSlamWorkDialogs(std::function<QmlDialogLayer*()> layer,
                                           std::function<Preferences&()> box, QObject* parent)
    : QObject(parent), layer(std::move(layer)), box(std::move(box)) {}

// A waiting configuration ends when `shown` goes with this, and its waiters end with it.
ShellSlamWorkDialogs::~ShellSlamWorkDialogs() {
  endTasks();
}

void ShellSlamWorkDialogs::showNotice(const QString& title, const QString& text,
                                      const QString& confirm) {
  QmlDialogLayer* shell = layer ? layer() : nullptr;
  if (!shell) {
    qCWarning(lcWorkDialogs).noquote() << "no dialog layer for the notice" << title;
    return;
  }
  BaseDialogOptions options;
  options.title = title;
  options.content = text;
  options.showCancel = false;
  options.confirmText = confirm;
  shell->showDirect(std::make_unique<BaseDialog>(std::move(options)));
}

OwnedTask<std::optional<SlamJobConfig>> ShellSlamWorkDialogs::showJobConfig(
    QPointer<SlamDevice> device) {
  QmlDialogLayer* shell = layer ? layer() : nullptr;
  if (!device || !shell || shown) {
    qCWarning(lcWorkDialogs) << "job configuration not shown:"
                             << (shown ? "one is open" : "no scanner or dialog layer");
    co_return std::nullopt;
  }
  shown = std::make_unique<SlamJobConfigController>(device->deviceType(), box());
  QQmlEngine::setObjectOwnership(shown.get(), QQmlEngine::CppOwnership);
  shown->onInit();
  BaseDialogOptions options;
  options.showConfirm = false;
  options.showCancel = false;
  options.contentPath = QString::fromLatin1(jobConfigContent);
  options.contentModel = shown.get();
  auto dialog = std::make_unique<BaseDialog>(std::move(options));
  // The dialog closes however this wait ends, its owner's end included.
  const auto closeDialog = qScopeGuard([onScreen = QPointer<BaseDialog>(dialog.get())] {
    if (onScreen) onScreen->close();
  });
  // Another dialog may take this one's place on the layer: nothing chosen.
  connect(shell, &QmlDialogLayer::currentChanged, shown.get(),
          [shell, onScreen = QPointer<BaseDialog>(dialog.get()), config = shown.get()] {
            if (shell->dialog() != onScreen.data()) config->dismiss();
          });
  shell->showDirect(std::move(dialog));
  // The operator takes the time needed; the dialog ends with a choice or a back request.
  const auto closed = co_await nextSignal(shown.get(), &SlamJobConfigController::closed);
  const std::optional<SlamJobConfig> result = closed ? *closed : std::nullopt;
  // The controller goes a turn later: the content may still read it while it goes.
  shown.release()->deleteLater();
  co_return result;
}

}  // namespace veyrun
