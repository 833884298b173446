// Scanner link throughput against the in-process scanner emulator: request
// round trips through SlamHttp and a service beside bare QNetworkAccessManager
// GETs, and JSON-RPC notifications to a bus listener beside bare QWebSocket
// text messages (and beside the same socket reading each text as the link's JSON-RPC codec does
// and posting it on, the work the link cannot leave out). Prints ours ÷ reference as speed ratios
// of the medians of several runs, ours and the reference taking turns.
#include <iostream>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include "RatioLines.h"
#include "RepeatedRuns.h"
#include "RunRecorder.h"
#include "ScannerEmulator.h"
#include "slam/service/SorvikApi.h"
#include "slam/src/protocol/SlamRpc.h"
#include "utils/Detached.h"

namespace {

using veyrun::emulator::ScannerEmulator;

constexpr int notificationsPerIteration = 100;

// Runs the event loop until done() holds; false after ten seconds.
template <class Done>
bool spinUntil(Done done) {
  QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return done();
}

ScannerEmulator& scanner() {
  static ScannerEmulator* emulator = [] {
    auto* made = new ScannerEmulator({}, QCoreApplication::instance());
    if (!made->start()) std::cerr << "emulator: " << made->errorString().toStdString() << '\n';
    return made;
  }();
  return *emulator;
}

void slamHttpRoundTrip(benchmark::State& state) {
  veyrun::SlamHttp http;
  veyrun::SlamApiSettings settings;
  settings.port = scanner().port();
  settings.sorvikHost = QStringLiteral("127.0.0.1");
  veyrun::SorvikApi api(http, settings);
  for (auto _ : state) {
    const veyrun::ResultData result = QCoro::waitFor(api.getSnCode());
    if (!result.isSuccess()) state.SkipWithError("request failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void bareNetworkGet(benchmark::State& state) {
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  const QUrl url(scanner().origin() + QStringLiteral("/slam/get_serial_number"));
  for (auto _ : state) {
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    if (!spinUntil([reply] { return reply->isFinished(); })) state.SkipWithError("no answer");
    benchmark::DoNotOptimize(reply->readAll());
    reply->deleteLater();
  }
  state.SetItemsProcessed(state.iterations());
}

void rpcNotificationsToBus(benchmark::State& state) {
  veyrun::SlamRpc link(QStringLiteral("127.0.0.1"), scanner().port());
  qint64 received = 0;
  const veyrun::Subscription subscription =
      link.eventBus().listen([&received](const veyrun::DeviceNotification&) { ++received; });
  veyrun::detach(link.connect());
  if (!spinUntil([&] { return scanner().rpc().clientCount() == 1 && link.isOpen(); })) {
    state.SkipWithError("no link");
  }
  for (auto _ : state) {
    const qint64 target = received + notificationsPerIteration;
    for (int i = 0; i < notificationsPerIteration; ++i) {
      scanner().rpc().notify(QStringLiteral("OnBattery"), {{"rsoc", i}});
    }
    if (!spinUntil([&] { return received >= target; })) state.SkipWithError("lost notifications");
  }
  link.disconnect();
  spinUntil([] { return scanner().rpc().clientCount() == 0; });
  state.SetItemsProcessed(state.iterations() * notificationsPerIteration);
}

// A bare socket on the emulator's link, each text handed to `onText` with the count it
// raises once the text is taken; the iterations wait until every notification is counted.
template <class OnText>
void runBareWebSocket(benchmark::State& state, OnText onText) {
  QWebSocket socket;
  socket.setProxy(QNetworkProxy::NoProxy);
  qint64 received = 0;
  QObject::connect(&socket, &QWebSocket::textMessageReceived,
                   [&received, &onText](const QString& text) { onText(text, received); });
  socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(scanner().port())));
  if (!spinUntil([] { return scanner().rpc().clientCount() == 1; })) state.SkipWithError("no link");
  for (auto _ : state) {
    const qint64 target = received + notificationsPerIteration;
    for (int i = 0; i < notificationsPerIteration; ++i) {
      scanner().rpc().notify(QStringLiteral("OnBattery"), {{"rsoc", i}});
    }
    if (!spinUntil([&] { return received >= target; })) state.SkipWithError("lost messages");
  }
  socket.close();
  spinUntil([] { return scanner().rpc().clientCount() == 0; });
  state.SetItemsProcessed(state.iterations() * notificationsPerIteration);
}

void bareWebSocketText(benchmark::State& state) {
  runBareWebSocket(state, [](const QString&, qint64& received) { ++received; });
}

// The same socket with the work a notification link cannot leave out, the JSON reading of
// ours step for step: each text parsed (a parse error or a batch would be refused), its
// "method", "id" and "jsonrpc" members looked up, the version compared as text, the parameters
// checked to be an object, and method and parameters handed on in a posted event, as the bus
// does.
void bareWebSocketJsonRpc(benchmark::State& state) {
  runBareWebSocket(state, [](const QString& text, qint64& received) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isArray()) return;
    const QJsonObject message = document.object();
    const QJsonValue method = message.value(QLatin1StringView("method"));
    const QJsonValue id = message.value(QLatin1StringView("id"));
    const QJsonValue version = message.value(QLatin1StringView("jsonrpc"));
    if (!version.isString() || version.toString() != QLatin1StringView("2.0") ||
        !method.isString() || !id.isUndefined()) {
      return;
    }
    const QJsonValue params = message.value(QLatin1StringView("params"));
    if (!params.isObject()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&received, name = method.toString(), object = params.toObject()] {
          benchmark::DoNotOptimize(name);
          benchmark::DoNotOptimize(object);
          ++received;
        },
        Qt::QueuedConnection);
  });
}

constexpr int repetitions = 5;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Each pair several times, ours and the reference taking turns: the medians are compared.
  veyrun::bench::registerRepeated("ours/SlamHttp+SorvikApi::getSnCode", slamHttpRoundTrip,
                                  repetitions);
  veyrun::bench::registerRepeated("reference/QNetworkAccessManager::get", bareNetworkGet,
                                  repetitions);
  veyrun::bench::registerRepeated("ours/SlamRpc notifications to bus", rpcNotificationsToBus,
                                  repetitions);
  veyrun::bench::registerRepeated("reference/QWebSocket text messages", bareWebSocketText,
                                  repetitions);
  veyrun::bench::registerRepeated("reference/QWebSocket text messages read as JSON-RPC and posted",
                                  bareWebSocketJsonRpc, repetitions);
  veyrun::bench::initializeInterleaved(argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function,
                                      {"items_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printRatio(recorder, "ours/SlamHttp+SorvikApi::getSnCode",
                            "reference/QNetworkAccessManager::get", "speed, medians");
  veyrun::bench::printRatio(recorder, "ours/SlamRpc notifications to bus",
                            "reference/QWebSocket text messages", "speed, medians");
  veyrun::bench::printRatio(recorder, "ours/SlamRpc notifications to bus",
                            "reference/QWebSocket text messages read as JSON-RPC and posted",
                            "speed, medians");
  return 0;
}
