// The MQTT live preview on a local mosquitto, QoS 0: messages per second from the app's
// publisher (MqttTool) to the desktop's subscriber (SubscriptionClient, up to its push
// target), and from the publisher alone to mosquitto_sub, beside mosquitto_pub --repeat to a
// running mosquitto_sub with the same payloads on the same topic. Every message must arrive: a loss
// is printed and marks the run. Prints ours ÷ reference (speed) from the median of the repetitions.
// The reference starts one mosquitto_pub per iteration (process start and connect included); ours
// keeps one publisher.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "BenchPayloads.h"
#include "RatioLines.h"
#include "RepeatedRuns.h"
#include "RunRecorder.h"
#include "ScannerPayloads.h"
#include "SpinUntil.h"
#include "slam/helper/MqttTool.h"
#include "slam/helper/PreviewTopics.h"
#include "slam/helper/SubscriptionClient.h"
#include "slam/src/protocol/SlamAlgData.h"
#include "support/TempFolders.h"

namespace {

namespace payloads = veyrun::payloads;

constexpr int repetitions = 5;
// How long the last messages of a burst may take before the rest count as lost.
constexpr int deliveryWaitMs = 20000;
const QString model = QStringLiteral("pellar");
const QString serial = QStringLiteral("PELLAR220400089");

// Runs the event loop until done() holds; false after timeoutMs.
template <class Done>
bool spinUntil(Done done, int timeoutMs = deliveryWaitMs) {
  return veyrun::bench::spinUntil(done, timeoutMs, 20);
}

QByteArray onePose() {
  return veyrun::bench::poseBytes({.x = 1.5, .y = -2.25, .z = 0.75});
}

// A mosquitto on 127.0.0.1 and a free port, quiet (a per-message log would time the log).
// The queue limits are lifted so that a burst measures the clients, not the broker's drops.
class LoopbackBroker {
 public:
  LoopbackBroker() {
    for (int attempt = 0; attempt < 5 && !running; ++attempt) running = startOnce();
  }
  ~LoopbackBroker() {
    if (!process) return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
  LoopbackBroker(const LoopbackBroker&) = delete;
  LoopbackBroker& operator=(const LoopbackBroker&) = delete;

  [[nodiscard]] bool isRunning() const { return running; }
  [[nodiscard]] quint16 port() const { return listening; }
  [[nodiscard]] QString serverUri() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(listening);
  }
  [[nodiscard]] QString filePath(const QString& name) const { return folder.filePath(name); }

 private:
  bool startOnce() {
    {
      QTcpServer probe;
      if (!probe.listen(QHostAddress::LocalHost, 0)) return false;
      listening = probe.serverPort();
    }
    const QByteArray config = QStringLiteral(
                                  "listener %1 127.0.0.1\n"
                                  "allow_anonymous true\n"
                                  "persistence false\n"
                                  "log_type error\n"
                                  "max_queued_messages 0\n"
                                  "max_queued_bytes 0\n")
                                  .arg(listening)
                                  .toUtf8();
    QFile file(filePath(QStringLiteral("mosquitto.conf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) return false;
    file.close();
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), file.fileName()});
    if (!process->waitForStarted(5000)) return false;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && process->state() == QProcess::Running) {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, listening);
      if (socket.waitForConnected(200)) return true;
      process->waitForFinished(50);
    }
    return false;
  }

  QTemporaryDir folder;
  std::unique_ptr<QProcess> process;
  quint16 listening = 0;
  bool running = false;
};

// Made by main for the whole run, so that it ends before the application object.
LoopbackBroker* broker = nullptr;

struct Workload {
  std::string name;  // the benchmark's, for loss lines
  QString topic;
  QByteArray payload;
  int messages = 0;  // per iteration
};

// Received and lost messages of one benchmark, published as counters.
void reportDelivery(benchmark::State& state, const std::string& who, qint64 published,
                    qint64 received, qint64 bytes, qint64 payloadSize) {
  state.SetItemsProcessed(received);
  state.SetBytesProcessed(bytes);
  state.counters["lost"] = static_cast<double>(published - received);
  if (received != published || bytes != received * payloadSize) {
    std::cout << "LOSS " << who << ": published " << published << ", received " << received << " ("
              << bytes << " bytes)\n";
    state.SkipWithError("messages lost or cut");
  }
}

// Ends a benchmark whose messages did not all arrive within the delivery wait.
void stopOnLoss(benchmark::State& state, const std::string& who, qint64 published,
                qint64 received) {
  std::cout << "LOSS " << who << ": published " << published << ", received " << received
            << " after " << deliveryWaitMs << " ms\n";
  state.SkipWithError("messages lost");
}

// Publishes one message; should the client refuse it (a burst outrunning its queue), waits a
// moment and tries again, as mosquitto_pub --repeat waits for each send; the "refused"
// counter shows how often. False when the client stays refusing.
bool publishPaced(veyrun::MqttTool& publisher, const Workload& work, qint64& refusals) {
  const QDeadlineTimer deadline(deliveryWaitMs);
  for (;;) {
    const auto sent = publisher.publishBinaryMessage(work.topic, work.payload);
    if (sent) return true;
    static bool told = false;
    if (!std::exchange(told, true)) {
      std::cout << work.name << ": publish refused, retried: " << sent.error().detail.toStdString()
                << '\n';
    }
    ++refusals;
    if (sent.error().code != veyrun::MqttError::clientFailure || deadline.hasExpired()) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void oursPublishSubscribe(benchmark::State& state, const Workload& work) {
  using veyrun::SubscriptionClient;
  veyrun::MqttSettings settings;
  settings.serverUri = broker->serverUri();
  settings.passwordSuffix = QStringLiteral("bench");
  qint64 received = 0;
  qint64 bytes = 0;
  SubscriptionClient::setSettings(settings);
  SubscriptionClient::setDeviceId(QStringLiteral("sub"));
  SubscriptionClient::setConnectivitySource([](std::function<void(bool)> report) {
    report(true);
    return veyrun::Subscription();
  });
  SubscriptionClient::setPushTarget([&](const veyrun::SlamAlgData& data) {
    ++received;
    bytes += data.data.size();
  });
  QCoro::waitFor(SubscriptionClient::init());
  veyrun::MqttTool publisher(QStringLiteral("pub"), veyrun::MqttClientType::PELLAR, settings);
  QCoro::waitFor(publisher.connect());
  const bool ready = SubscriptionClient::tool() &&
                     spinUntil([] { return SubscriptionClient::tool()->isConnected(); }) &&
                     publisher.isConnected() &&
                     SubscriptionClient::subscribe(serial, model).has_value();
  // The subscription holds once a probe comes through; late probes settle before counting.
  const bool subscribed = ready && spinUntil([&] {
                            if (received == 0)
                              (void)publisher.publishBinaryMessage(work.topic, "p");
                            return received > 0;
                          });
  if (!subscribed) {
    state.SkipWithError("no MQTT link through the broker");
    SubscriptionClient::shutdown();
    return;
  }
  spinUntil([] { return false; }, 300);
  received = 0;
  bytes = 0;

  qint64 published = 0;
  qint64 refusals = 0;
  for (auto _ : state) {
    for (int i = 0; i < work.messages && publishPaced(publisher, work, refusals); ++i) {
      ++published;
    }
    if (!spinUntil([&] { return received >= published; })) {
      stopOnLoss(state, work.name, published, received);
      break;
    }
  }
  if (state.error_occurred()) {
    SubscriptionClient::shutdown();
    return;
  }
  reportDelivery(state, work.name, state.iterations() * work.messages, received, bytes,
                 work.payload.size());
  state.counters["refused"] = static_cast<double>(refusals);
  state.counters["dropped"] = static_cast<double>(publisher.droppedMessages());
  SubscriptionClient::shutdown();
}

// mosquitto_sub as a child, printing one payload length per message.
class MosquittoSub {
 public:
  explicit MosquittoSub(const QString& topic) {
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
      while (process.canReadLine()) {
        const QByteArray line = process.readLine().trimmed();
        bool isLength = false;
        const qint64 length = line.toLongLong(&isLength);
        if (isLength) {
          ++received;
          bytes += length;
        } else if (line.contains("SUBACK")) {
          subscribed = true;
        }
      }
    });
    // Its stdout is a pipe here: without line buffering the counts would come in 4 KiB lumps.
    process.start(
        QStringLiteral("stdbuf"),
        {QStringLiteral("-oL"), QStringLiteral("mosquitto_sub"), QStringLiteral("-h"),
         QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(broker->port()),
         QStringLiteral("-q"), QStringLiteral("0"), QStringLiteral("-t"), topic,
         QStringLiteral("-d"), QStringLiteral("-F"), QStringLiteral("%l")});
  }
  ~MosquittoSub() {
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(5000);
  }
  MosquittoSub(const MosquittoSub&) = delete;
  MosquittoSub& operator=(const MosquittoSub&) = delete;

  QProcess process;
  bool subscribed = false;
  qint64 received = 0;
  qint64 bytes = 0;
};

// The publisher alone: MqttTool's burst until mosquitto_sub has printed every message.
void oursPublishToMosquittoSub(benchmark::State& state, const Workload& work) {
  veyrun::MqttSettings settings;
  settings.serverUri = broker->serverUri();
  settings.passwordSuffix = QStringLiteral("bench");
  veyrun::MqttTool publisher(QStringLiteral("pub-alone"), veyrun::MqttClientType::PELLAR, settings);
  QCoro::waitFor(publisher.connect());
  MosquittoSub sub(work.topic);
  if (!publisher.isConnected() || !spinUntil([&] { return sub.subscribed; })) {
    state.SkipWithError("no MQTT link through the broker");
    return;
  }
  qint64 refusals = 0;
  for (auto _ : state) {
    const qint64 target = sub.received + work.messages;
    for (int i = 0; i < work.messages; ++i) {
      if (!publishPaced(publisher, work, refusals)) break;
    }
    if (!spinUntil([&] { return sub.received >= target; })) {
      stopOnLoss(state, work.name, target, sub.received);
      break;
    }
  }
  if (state.error_occurred()) return;
  reportDelivery(state, work.name, state.iterations() * work.messages, sub.received, sub.bytes,
                 work.payload.size());
  state.counters["refused"] = static_cast<double>(refusals);
  state.counters["dropped"] = static_cast<double>(publisher.droppedMessages());
}

void referencePublishSubscribe(benchmark::State& state, const Workload& work) {
  const QString payloadFile = broker->filePath(QStringLiteral("payload-%1").arg(work.messages));
  QFile file(payloadFile);
  if (!file.open(QIODevice::WriteOnly) || file.write(work.payload) != work.payload.size()) {
    state.SkipWithError("payload file not written");
    return;
  }
  file.close();
  MosquittoSub sub(work.topic);
  if (!spinUntil([&] { return sub.subscribed; })) {
    state.SkipWithError("mosquitto_sub did not subscribe");
    return;
  }
  const QStringList arguments{QStringLiteral("-h"),       QStringLiteral("127.0.0.1"),
                              QStringLiteral("-p"),       QString::number(broker->port()),
                              QStringLiteral("-q"),       QStringLiteral("0"),
                              QStringLiteral("-t"),       work.topic,
                              QStringLiteral("-f"),       payloadFile,
                              QStringLiteral("--repeat"), QString::number(work.messages)};
  for (auto _ : state) {
    const qint64 target = sub.received + work.messages;
    QProcess publisher;
    publisher.start(QStringLiteral("mosquitto_pub"), arguments);
    const bool delivered = spinUntil([&] { return sub.received >= target; });
    publisher.waitForFinished(5000);
    if (!delivered) {
      stopOnLoss(state, work.name, target, sub.received);
      break;
    }
  }
  if (state.error_occurred()) return;
  reportDelivery(state, work.name, state.iterations() * work.messages, sub.received, sub.bytes,
                 work.payload.size());
}

using veyrun::bench::RatioPair;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The clients' connect and subscribe lines would bury the tables.
  QLoggingCategory::setFilterRules(QStringLiteral("veyrun.*.debug=false\nveyrun.*.info=false"));
  const veyrun::test::TempFolders folders;
  LoopbackBroker localBroker;
  if (!localBroker.isRunning()) {
    std::cerr << "mosquitto did not start on loopback\n";
    return 1;
  }
  broker = &localBroker;

  const auto topics = veyrun::PreviewTopics::of(model, serial);
  if (!topics) return 1;
  const std::vector<std::pair<std::string, Workload>> workloads{
      {"20000-point cloud",
       {.name = {},
        .topic = topics->pointCloud,
        .payload = veyrun::bench::rawCloudBytes(20000),
        .messages = 100}},
      {"pose", {.name = {}, .topic = topics->pose, .payload = onePose(), .messages = 2000}},
  };
  // Each benchmark takes its own copy of the workload, named for its loss lines.
  const auto add = [](const std::string& name, Workload work,
                      void (*run)(benchmark::State&, const Workload&)) {
    work.name = name;
    veyrun::bench::registerRepeated(
        name, [work, run](benchmark::State& state) { run(state, work); }, repetitions);
  };
  std::vector<RatioPair> pairs;
  for (const auto& [label, work] : workloads) {
    pairs.push_back({"ours/MqttTool to mosquitto_sub " + label,
                     "reference/mosquitto_pub to mosquitto_sub " + label});
    add(pairs.back().ours, work, oursPublishToMosquittoSub);
    pairs.push_back({"ours/MqttTool to SubscriptionClient " + label,
                     "reference/mosquitto_pub to mosquitto_sub " + label});
    add(pairs.back().ours, work, oursPublishSubscribe);
    add(pairs.back().reference, work, referencePublishSubscribe);
  }

  veyrun::bench::initializeInterleaved(argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function,
                                      {"items_per_second"});
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  for (const RatioPair& pair : pairs) {
    veyrun::bench::printRatioOrMissing(recorder, pair.ours, pair.reference, "speed, medians");
  }
  return 0;
}
