// The shared controls' QML on their real controllers, with timers the tests advance.
#include <memory>
#include <vector>

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest>

#include "BuildPath.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "support/TempFolders.h"
#include "widgets/AppStyles.h"
#include "widgets/BackGuard.h"
#include "widgets/BrowserController.h"
#include "widgets/ControlFactory.h"
#include "widgets/ControlTexts.h"
#include "widgets/NumberStepController.h"
#include "widgets/PageHeaderController.h"
#include "widgets/UiDimens.h"
#include "widgets/UrlOpener.h"
#include "widgets/ValidateCodeSuffixController.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Keeps the addresses instead of opening a browser.
class RecordingOpener final : public UrlOpener {
 public:
  // Reports success, so a page opened in the QML tests ends up as opened.
  bool open(const QUrl& url) override {
    opened.append(url.toString());
    return true;
  }
  QStringList opened;
};

// Builds controllers for one test function and records what they report.
class ControlsHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(int routeCount READ routeCount)
  Q_PROPERTY(int minCount MEMBER minCount)
  Q_PROPERTY(int maxCount MEMBER maxCount)
  Q_PROPERTY(QVariantList changes MEMBER changes)
  Q_PROPERTY(QStringList tips MEMBER tips)
  Q_PROPERTY(QStringList openedUrls READ openedUrls)
  // The app's control factory on this test's guards, navigator and toast layer.
  Q_PROPERTY(QObject* controls READ controls)
  Q_PROPERTY(QString toastText READ toastText)

 public:
  // The route registrations are static, so making them once is enough: reset() replaces the
  // navigator, not the registered pages.
  ControlsHarness() {
    Routes::clearRegistrations();
    Routes::registerPage("/", {QUrl("qrc:/test/Home.qml"), {}});
    Routes::registerPage("/login", {QUrl("qrc:/test/Login.qml"), {}});
    Routes::registerPage("/about", {QUrl("qrc:/test/About.qml"), {}});
  }

  // The properties have no NOTIFY signal, so a QML binding does not update by itself and a test
  // has to read them afresh.
  [[nodiscard]] QStringList openedUrls() const { return opener.opened; }
  [[nodiscard]] QObject* controls() const { return factory.get(); }
  // Gives an empty string once the toast is hidden, whatever text the service still holds. Needs
  // an earlier reset(), which creates the service.
  [[nodiscard]] QString toastText() const {
    return toasts->toastVisible() ? toasts->toastText() : "";
  }
  [[nodiscard]] int routeCount() const {
    return navigator ? static_cast<int>(navigator->routes().size()) : 0;
  }

  // Puts everything back to a known start: three routes, zero counts, empty records and a new
  // clock. It has to run before the other invokable methods that use these objects, and it ends
  // the life of every controller handed out earlier.
  Q_INVOKABLE void reset() {
    // What holds on to the old timers goes before them.
    factory.reset();
    toasts.reset();
    slamGuard.reset();
    guard.reset();
    owned.clear();
    minCount = maxCount = 0;
    changes.clear();
    tips.clear();
    // Replaced only after the factory and the kept controllers are gone, since they refer to the
    // old navigator.
    navigator = std::make_unique<Navigator>();
    navigator->pushNamed("/");
    navigator->pushNamed("/login");
    navigator->pushNamed("/about");
    // From here on the order is that of need: the guards and toasts take the timers, and the
    // factory takes all of them by reference.
    timers = std::make_unique<test::ManualTimerSource>();
    guard = std::make_unique<BackGuard>(*timers);
    slamGuard = std::make_unique<BackGuard>(*timers);
    opener.opened.clear();
    toasts = std::make_unique<ToastService>(*timers);
    factory =
        std::make_unique<ControlFactory>(ControlFactory::Services{.pageHeaderGuard = *guard,
                                                                  .slamSettingGuard = *slamGuard,
                                                                  .navigator = *navigator,
                                                                  .toasts = *toasts,
                                                                  .opener = opener});
  }

  // Moves the manual clock without real waiting; advance(1000), for example, ends the busy second
  // of a BackGuard.
  Q_INVOKABLE void advance(int ms) { timers->advance(std::chrono::milliseconds(ms)); }

  // The return type carries its namespace because moc records type names as they are spelled, and
  // QML looks them up by that text.
  Q_INVOKABLE veyrun::PageHeaderController* pageHeader() {
    return keep(std::make_unique<PageHeaderController>(*guard, *navigator));
  }

  // Uses the second guard, so it can still go back while the guard of pageHeader() is busy.
  Q_INVOKABLE veyrun::PageHeaderController* slamHeader() {
    return keep(std::make_unique<PageHeaderController>(*slamGuard, *navigator));
  }

  Q_INVOKABLE veyrun::BrowserController* browser(const QString& url, const QString& title) {
    return keep(std::make_unique<BrowserController>(opener, url, title));
  }

  // Saves what the window shows when VEYRUN_CONTROLS_SCREENSHOT names a file,
  // so a person can look at the layout.
  Q_INVOKABLE bool saveScreenshot(QQuickItem* item) {
    // With the variable unset nothing is grabbed and the result is false, so false may simply mean
    // that no picture was asked for.
    const QString path = qEnvironmentVariable("VEYRUN_CONTROLS_SCREENSHOT");
    if (path.isEmpty() || !item || !item->window()) return false;
    return item->window()->grabWindow().save(path);
  }

  Q_INVOKABLE veyrun::NumberStepController* numberStep(const QString& value, bool enabled) {
    auto step = std::make_unique<NumberStepController>(value, enabled, QStringLiteral("locked"));
    // The connections are made before keep() takes the pointer over. Moving a unique_ptr does not
    // move the object, so they stay valid.
    connect(step.get(), &NumberStepController::changed, this,
            [this](double v) { changes.append(v); });
    connect(step.get(), &NumberStepController::reachedMin, this, [this] { ++minCount; });
    connect(step.get(), &NumberStepController::reachedMax, this, [this] { ++maxCount; });
    connect(step.get(), &NumberStepController::tip, this,
            [this](const QString& text) { tips.append(text); });
    return keep(std::move(step));
  }

  Q_INVOKABLE veyrun::ValidateCodeSuffixController* codeSuffix(bool sent, bool answer) {
    // Answers at once with the given result, so a test can play a successful or a refused sending
    // without a server.
    auto send = [answer]() -> QCoro::Task<tl::expected<bool, QString>> { co_return answer; };
    return keep(std::make_unique<ValidateCodeSuffixController>(
        *timers, sent ? ValidateCodeStatus::sent : ValidateCodeStatus::beforeSend, send, [] {}));
  }

 private:
  template <typename T>
  T* keep(std::unique_ptr<T> object) {
    // QML takes ownership of a parentless object returned from an invokable method and may
    // garbage-collect it. The unique_ptr in owned would then delete it a second time.
    QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
    // Taken before the move empties the unique_ptr. The pointer is good until the next reset().
    T* kept = object.get();
    owned.push_back(std::move(object));
    return kept;
  }

  test::TempFolders folders;
  // Stands above the guards and the toasts, which refer to it, so it is destroyed after them.
  std::unique_ptr<test::ManualTimerSource> timers;
  std::unique_ptr<BackGuard> guard;
  std::unique_ptr<BackGuard> slamGuard;
  RecordingOpener opener;
  std::unique_ptr<ToastService> toasts;
  std::unique_ptr<ControlFactory> factory;
  std::unique_ptr<Navigator> navigator;
  // Declared after the services, so the controllers are destroyed before the navigator, guards and
  // timers they refer to.
  std::vector<std::unique_ptr<QObject>> owned;
  int minCount = 0;
  int maxCount = 0;
  QVariantList changes;
  QStringList tips;
};

// Prepares each QML engine for the tests. Qt Quick Test finds the slot by its name and calls it
// once the engine exists, before test QML is loaded, so names set there are known from the start.
class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    veyrun::test::exposeWaits(engine);
    // Creates the navigator, timers and factory right away, so the harness has no null services
    // even before a test function calls reset().
    harness.reset();
    QQmlContext& context = *engine->rootContext();
    // The engine gets a plain pointer and does not own the harness, which lives as long as this
    // object.
    context.setContextProperty(QStringLiteral("harness"), &harness);
    provideAll(*context.engine(), dimens, styles, texts);
  }

 private:
  ControlsHarness harness;
  UiDimens dimens;
  // Built from dimens, which therefore has to be declared above it.
  AppStyles styles{dimens};
  ControlTexts texts;
};

}  // namespace
}  // namespace veyrun

// Expands to main(). The .moc include below it is needed because the Q_OBJECT classes are defined
// in a .cpp and not in a header.
QUICK_TEST_MAIN_WITH_SETUP(controls, veyrun::Setup)

#include "ControlsQuickTest.moc"
