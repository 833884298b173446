// The home page in an app process of its own, for the exit question's test: it runs "Link"
// with the stand-in relay and the scanner's stream service on, prints "ready", then takes
// the commands "close", "confirm" and "cancel" on its standard input.
#include <cstdio>

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "BuildPath.h"
#include "HomePageWorld.h"
#include "app/WindowCloseGuard.h"
#include "utils/Detached.h"
#include "widgets/dialog/QmlDialogLayer.h"

namespace {

// The flush matters because stdout is fully buffered when it is a pipe; without it the test
// process would wait for a line that is still in the buffer.
void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

// The serial is taken by value so that the coroutine owns it across its suspensions. The page is a
// reference and has to outlive the task.
QCoro::Task<> startLinkAndService(veyrun::HomeDesktopPageState& page, QString serial) {
  page.home()->switchConnectMode(veyrun::ConnectMode::link);
  page.home()->setSerialText(serial);
  page.home()->setCodeText(QStringLiteral("482913"));
  co_await page.home()->runStartPreview();
  page.forwarding()->chooseDevice(serial, QStringLiteral("127.0.0.1"));
  co_await page.forwarding()->start();
  // The line is printed even if a part did not start; the test waits for "ready relay=on
  // service=on", so an "off" makes it fail with the output shown.
  say(QStringLiteral("ready relay=%1 service=%2")
          .arg(page.home()->isRelayRunning() ? "on" : "off",
               page.forwarding()->running() ? "on" : "off"));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // By default Qt quits by itself once the last window has closed, which would end the process
  // without the exit path under test.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QCommandLineParser options;
  options.addOption({"scanner-port", "the scanner emulator's HTTP port", "port"});
  options.addOption({"serial", "the serial number the relay is started with", "serial"});
  options.process(app);

  QTemporaryDir folder;
  QQuickWindow window;
  veyrun::WindowCloseGuard guard;
  guard.attach(&window);
  window.show();
  veyrun::QtTimerSource timers;
  veyrun::OvDialog dialogs(timers);
  veyrun::QmlDialogLayer layer;
  dialogs.attachLayer(layer);

  veyrun::test::HomePageWorld world({
      .viewerLibrary = FAKE_RAVLO_UI_PATH,
      .relayProgram = FAKE_STREAMHOP_PATH,
      .folder = folder.path(),
      .scannerPort = options.value("scanner-port").toUShort(),
      .dialogs = &dialogs,
      .closeGuard = [&guard] { return &guard; },
  });
  // Only code 0 is passed on to the guard; with any other code the app would keep running.
  world.onExit = [&guard](int code) {
    if (code == 0) guard.confirmExit();
  };
  world.page().initState();
  // The task is not awaited here; what remains after its first suspension runs in the event loop
  // that exec() starts.
  veyrun::detach(startLinkAndService(world.page(), options.value("serial")));

  QObject::connect(&layer, &veyrun::QmlDialogLayer::currentChanged, &app, [&layer] {
    if (layer.dialog()) say(QStringLiteral("asked ") + layer.dialog()->title());
  });
  // Commands are read through the event loop, so the page, the relay and the dialogs keep working
  // between them.
  QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[64] = {};
    if (!std::fgets(buffer, sizeof buffer, stdin)) {
      // A closed pipe stays readable, so without this the notifier would fire again and again at
      // the end of the input.
      input.setEnabled(false);
      return;
    }
    const QString command = QString::fromLatin1(buffer).trimmed();
    if (command == QLatin1String("close")) {
      window.close();
    } else if (command == QLatin1String("confirm") && layer.dialog()) {
      layer.dialog()->confirm();
    } else if (command == QLatin1String("cancel") && layer.dialog()) {
      layer.dialog()->cancel();
      // A cancelled question leaves nothing else to see from outside, so it is reported; "confirm"
      // shows by the end of the process.
      say(QStringLiteral("cancelled"));
    }
  });
  const int code = app.exec();
  // The layer was declared after the dialogs and is destroyed before them, so they must let go of
  // it first.
  dialogs.detachLayer();
  return code;
}
