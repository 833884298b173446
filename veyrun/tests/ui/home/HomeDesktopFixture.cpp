#include "ui/home/HomeDesktopFixture.h"

#include <QFile>

#include "slam/models/FlavorSlam.h"

namespace veyrun::test {

QCoro::Task<Result<void, PreviewSubscribeError>> NoSubscriber::subscribe(QString, QString) {
  co_return failure(PreviewSubscribeError::failed, QStringLiteral("not in this test"));
}

QByteArray relayDeployment(const QString& brokerUrl) {
  return QStringLiteral(R"(system:
  httpHost: "127.0.0.1:0"
  wsHost: "127.0.0.1:0"
mqtt:
  broker: "%1"
iceServers:
  - url: "127.0.0.1:3478"
    username: "orvel"
    password: "Tp0ssw0rd"
waits:
  reconnect: 100
)")
      .arg(brokerUrl)
      .toUtf8();
}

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

void HomeDesktopFixture::writeFile(const QString& name, const QByteArray& bytes) {
  QFile file(dir.filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace veyrun::test
