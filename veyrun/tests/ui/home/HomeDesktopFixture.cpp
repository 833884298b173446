/*
 * Builds the home console's test surroundings, with settings, cache and written files all under
 * one temporary folder. A test fills a deps struct through homeDeps, may change fields, then hands
 * it to startedHome, which returns the console already past onInit and onReady. The deps refer to
 * fixture members, so the console must not outlive the fixture.
 */
#include "ui/home/HomeDesktopFixture.h"

#include <QFile>

#include "RelayDeployment.h"
#include "slam/models/FlavorSlam.h"

namespace veyrun::test {

QCoro::Task<Result<void, PreviewSubscribeError>> NoSubscriber::subscribe(QString, QString) {
  co_return failure(PreviewSubscribeError::failed, QStringLiteral("not in this test"));
}

QByteArray relayDeployment(const QString& brokerUrl) {
  return QByteArray::fromStdString(veyrun_test::loopbackRelayDeployment(brokerUrl.toStdString()));
}

// Members initialise in declaration order: dir comes before the paths made from it, and onTop
// before the window that takes it.
HomeDesktopFixture::HomeDesktopFixture(const QString& libraryPath)
    : preferences(dir.filePath("settings.ini")),
      engine({.libraryPath = libraryPath, .cacheFolder = dir.filePath("cache")}, preferences),
      window(engine, onTop) {}

HomeDesktopDeps HomeDesktopFixture::homeDeps(PreviewSubscriber& subscriber,
                                             PreviewSettings settings) {
  return HomeDesktopDeps{
      .engine = engine,
      .window = window,
      .appWindow = onTop,
      .subscriber = subscriber,
      .snackbar = snackbar,
      .timers = timers,
      .clock = clock,
      .models = FlavorSlam::orvel(),
      .settings = std::move(settings),
  };
}

std::unique_ptr<HomeDesktopController> HomeDesktopFixture::startedHome(HomeDesktopDeps deps) {
  auto home = std::make_unique<HomeDesktopController>(std::move(deps));
  home->onInit();
  home->onReady();
  return home;
}

// A failed open ends only this helper, not the calling test. The file is flushed and closed when
// it leaves scope.
void HomeDesktopFixture::writeFile(const QString& name, const QByteArray& bytes) {
  QFile file(dir.filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace veyrun::test
