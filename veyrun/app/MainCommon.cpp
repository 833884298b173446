#include "app/MainCommon.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

namespace veyrun {

int runApp(int argc, char* argv[], Flavor flavor) {
  F::setAppFlavor(flavor);
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.load(QUrl(QStringLiteral("qrc:/app/Main.qml")));
  return app.exec();
}

}  // namespace veyrun
