// The log export's dialogs on their real QML files and the module's modal layer,
// offscreen, over a fixture log folder; screenshots in test-artifacts/log-export-*.png.
#include <memory>

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "kavo/common/log/OvLogWriter.h"
#include "kavo/ui/common/ModalLayer.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "ui/debug/log/LogExportPage.h"
#include "utils/log/AppLogFolder.h"
#include "widgets/UiDimens.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {
namespace {

// What the QML test starts and reads beside the dialogs.
class LogExportHarness : public QObject {
  Q_OBJECT

 public:
  LogExportHarness(kavo::ModalLayer& modal, ToastService& toasts) : modal(modal), toasts(toasts) {}

  Q_INVOKABLE void show() { LogExportPage::show({.layer = modal, .toasts = toasts}); }
  // A finished export's result dialog for `path`, as the flow opens it.
  Q_INVOKABLE void showResult(const QString& path) {
    LogExportPage::showProgressDialog({.layer = modal, .toasts = toasts},
                                      new logexport::ExportProgressContent(
                                          {.state = kavo::ExportState::end, .data = path}, modal));
  }
  Q_INVOKABLE void fillLogFolder() {
    // The earlier folders go first: each restores the folders it found.
    folder.reset();
    folder = std::make_unique<AppLogFolder>();
    kavo::OvLogWriter::get("app").save("app line");
    AppLogFolder::write(folder->logFile("older/extra.txt"), "older");
  }
  Q_INVOKABLE QString exportFolder() const {
    return folder->folders().documents + QStringLiteral("/Export/VEYRUN/Log");
  }
  Q_INVOKABLE QStringList archives() const {
    return QDir(exportFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
  }
  Q_INVOKABLE bool saveArtifact(QQuickItem* item, const QString& name) {
    if (!item || !item->window()) return false;
    const QString artifacts = QString(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(artifacts);
    return item->window()->grabWindow().save(artifacts + "/" + name);
  }

 private:
  kavo::ModalLayer& modal;
  ToastService& toasts;
  std::unique_ptr<AppLogFolder> folder;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    dimens.setWindowSize(375, 667);
    QQmlContext& context = *engine->rootContext();
    UiDimens::provide(*context.engine(), dimens);
    kavo::ModalLayer::provide(*context.engine(), modal);
    ToastService::provide(*context.engine(), toasts);
    context.setContextProperty(QStringLiteral("harness"), &harness);
  }

 private:
  UiDimens dimens;
  kavo::ModalLayer modal;
  ManualTimerSource timers;
  ToastService toasts{timers};
  LogExportHarness harness{modal, toasts};
};

}  // namespace
}  // namespace veyrun::test

QUICK_TEST_MAIN_WITH_SETUP(log_export, veyrun::test::Setup)

#include "LogExportQuickTest.moc"
