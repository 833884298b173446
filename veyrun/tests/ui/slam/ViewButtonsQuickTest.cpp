// The colour-mode drop-down and the 2D/3D switch on the viewer test double.
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include "BuildPath.h"
#include "app/Preferences.h"
#include "generated/l10n/MessageSeam.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "support/QuickWaits.h"
#include "ui/slam/RenderModeButtonController.h"

namespace veyrun {
namespace {

// What the QML tests see as "harness". The members are built in the order of their declaration:
// the folder first, since the settings and the cache lie in it, and the engine last, since it uses
// the preferences.
class ViewerHarness : public QObject {
  Q_OBJECT

 public:
  ViewerHarness()
      : fake(FAKE_RAVLO_UI_PATH),
        preferences(dir.filePath("settings.ini")),
        engine({.libraryPath = FAKE_RAVLO_UI_PATH, .cacheFolder = dir.filePath("cache")},
               preferences) {}

  // A drop-down's controller, built now, over a viewer drawing in `viewerMode`.
  Q_INVOKABLE veyrun::RenderModeButtonController* renderMode(int viewerMode, QObject* owner) {
    // Scripted before the controller is made, so the mode is already in place when the controller
    // first asks the viewer.
    fake.script("colorMode", viewerMode);
    // The owner becomes the parent and deletes the controller.
    return new RenderModeButtonController(engine, owner);
  }
  Q_INVOKABLE QStringList colorModeSets() const { return fake.callsOf("apiSetColorMode"); }

 private:
  QTemporaryDir dir;
  testing::FakeViewer fake;
  Preferences preferences;
  CloudEnginManager engine;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  // Qt Quick Test calls this before it loads the test's QML, so "harness" is known when the
  // bindings first run.
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    veyrun::l10n::installMessageSeam({}, {});
    engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
  }

 private:
  ViewerHarness harness;
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(view_buttons, veyrun::Setup)

#include "BuildPath.h"
#include "ViewButtonsQuickTest.moc"
