// The shared controls' QML on their real controllers, with timers the tests advance.
#include <memory>
#include <vector>

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "widgets/BackGuard.h"
#include "widgets/NumberStepController.h"
#include "widgets/PageHeaderController.h"
#include "widgets/ValidateCodeSuffixController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Builds controllers for one test function and records what they report.
class ControlsHarness : public QObject {
  Q_OBJECT
  Q_PROPERTY(int routeCount READ routeCount)
  Q_PROPERTY(int minCount MEMBER minCount)
  Q_PROPERTY(int maxCount MEMBER maxCount)
  Q_PROPERTY(QVariantList changes MEMBER changes)
  Q_PROPERTY(QStringList tips MEMBER tips)

 public:
  ControlsHarness() {
    Routes::clearRegistrations();
    Routes::registerPage("/", {QUrl("qrc:/test/Home.qml"), {}});
    Routes::registerPage("/login", {QUrl("qrc:/test/Login.qml"), {}});
    Routes::registerPage("/about", {QUrl("qrc:/test/About.qml"), {}});
  }

  [[nodiscard]] int routeCount() const {
    return navigator ? static_cast<int>(navigator->routes().size()) : 0;
  }

  Q_INVOKABLE void reset() {
    owned.clear();
    minCount = maxCount = 0;
    changes.clear();
    tips.clear();
    navigator = std::make_unique<Navigator>();
    navigator->pushNamed("/");
    navigator->pushNamed("/login");
    navigator->pushNamed("/about");
    timers = std::make_unique<test::ManualTimerSource>();
    guard = std::make_unique<BackGuard>(*timers);
  }

  Q_INVOKABLE void advance(int ms) { timers->advance(std::chrono::milliseconds(ms)); }

  Q_INVOKABLE QObject* pageHeader() {
    return keep(std::make_unique<PageHeaderController>(*guard, *navigator));
  }

  Q_INVOKABLE QObject* numberStep(const QString& value, bool enabled) {
    auto step = std::make_unique<NumberStepController>(value, enabled, QStringLiteral("locked"));
    connect(step.get(), &NumberStepController::changed, this,
            [this](double v) { changes.append(v); });
    connect(step.get(), &NumberStepController::reachedMin, this, [this] { ++minCount; });
    connect(step.get(), &NumberStepController::reachedMax, this, [this] { ++maxCount; });
    connect(step.get(), &NumberStepController::tip, this,
            [this](const QString& text) { tips.append(text); });
    return keep(std::move(step));
  }

  Q_INVOKABLE QObject* codeSuffix(bool sent, bool answer) {
    auto send = [answer]() -> QCoro::Task<tl::expected<bool, QString>> { co_return answer; };
    return keep(std::make_unique<ValidateCodeSuffixController>(
        *timers, sent ? ValidateCodeStatus::sent : ValidateCodeStatus::beforeSend, send, [] {}));
  }

 private:
  QObject* keep(std::unique_ptr<QObject> object) {
    QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
    owned.push_back(std::move(object));
    return owned.back().get();
  }

  test::TempFolders folders;
  std::unique_ptr<test::ManualTimerSource> timers;
  std::unique_ptr<BackGuard> guard;
  std::unique_ptr<Navigator> navigator;
  std::vector<std::unique_ptr<QObject>> owned;
  int minCount = 0;
  int maxCount = 0;
  QVariantList changes;
  QStringList tips;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    harness.reset();
    engine->rootContext()->setContextProperty(QStringLiteral("harness"), &harness);
  }

 private:
  ControlsHarness harness;
};

}  // namespace
}  // namespace veyrun

QUICK_TEST_MAIN_WITH_SETUP(controls, veyrun::Setup)

#include "ControlsQuickTest.moc"
