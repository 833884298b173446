// The module's screen kit and screens on the real QML files, offscreen, with QML animations
// on a clock the tests step and the shell's real navigator.
#include <memory>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "kavo/ui/KavoKit.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/SteppedAnimationDriver.h"
#include "widgets/UiDimens.h"

namespace veyrun {
namespace {

class KavoHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(int routeCount READ routeCount NOTIFY changed)

 public:
  explicit KavoHarness(Navigator& navigator) : navigator(navigator) {
    connect(&navigator, &Navigator::pushed, this, &KavoHarness::changed);
    connect(&navigator, &Navigator::popped, this, &KavoHarness::changed);
    connect(&navigator, &Navigator::replacedTop, this, &KavoHarness::changed);
  }

  // From now on QML animations move only on `step`.
  Q_INVOKABLE void holdAnimations() {
    if (!clock) {
      clock = std::make_unique<test::SteppedAnimationDriver>();
      clock->install();
    }
  }
  Q_INVOKABLE void step(int milliseconds) {
    if (clock) clock->step(milliseconds);
  }
  Q_INVOKABLE bool pushNamed(const QString& name) { return navigator.pushNamed(name); }
  [[nodiscard]] int routeCount() const { return static_cast<int>(navigator.routes().size()); }
  // Saves the window into the build's test artifacts.
  Q_INVOKABLE bool saveArtifact(QQuickItem* item, const QString& name) {
    if (!item || !item->window()) return false;
    return item->window()->grabWindow().save(QString(VEYRUN_TEST_ARTIFACTS_DIR) + "/" + name);
  }

 Q_SIGNALS:
  void changed();

 private:
  Navigator& navigator;
  std::unique_ptr<test::SteppedAnimationDriver> clock;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    kavo::registerKitTypes();
    const QString pages = QString(QUICK_TEST_SOURCE_DIR);
    Routes::registerPage(QStringLiteral("/"), {QUrl::fromLocalFile(pages + "/Blank.qml"), {}});
    navigator.pushNamed(QStringLiteral("/"));
    dimens.setWindowSize(375, 667);
    QQmlContext& context = *engine->rootContext();
    context.setContextProperty(QStringLiteral("navigator"), &navigator);
    context.setContextProperty(QStringLiteral("uiDimens"), &dimens);
    context.setContextProperty(QStringLiteral("harness"), &harness);
    context.setContextProperty(QStringLiteral("kavoQmlDir"),
                               QUrl::fromLocalFile(QString(VEYRUN_QML_SOURCE_DIR) + "/kavo/ui/"));
  }

 private:
  Navigator navigator;
  UiDimens dimens;
  KavoHarness harness{navigator};
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(kavo, veyrun::Setup)

#include "KavoQuickTest.moc"
