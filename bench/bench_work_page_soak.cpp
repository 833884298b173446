// A long scan job on the work page, for memory and the UI thread's responsiveness: the app's
// composition of the work page (the test world of the work page tests: the shell's lifetime,
// the work screens as main composes them, the scanner layer's start-up) on the quillon emulator,
// whose push mode sends a 5,000-point cloud and a pose to the app's live-data ports every 100 ms;
// the hub hands them to the viewer facade over the viewer library (its window under Xvfb), as
// the desktop home's live view does. Two phases take the same stream for the same time: the
// desktop preview alone (no work page), then the work page of a running job with every periodic
// task going (the controller's second, the warning sources, the dashboard, the control points'
// status poll, the scanner's status reads of the connection check). Each phase prints the
// resident memory's growth after its first minute and the UI thread's mean event latency (a
// queued call posted every 20 ms, timed until it runs), then the ratios of the work page's
// figures to the preview's. Usage: bench_work_page_soak [--seconds N] [--settle M]   (per phase;
// defaults 600 and 60)
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include "ui/slam/WorkPageWorld.h"
#include "utils/Detached.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int cloudPoints = 5000;
constexpr int pushPeriodMs = 100;
constexpr int probePeriodMs = 20;

double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0.0;
}

struct PhaseFigures {
  double startMiB = 0.0;
  double endMiB = 0.0;
  double meanLatencyMs = 0.0;
  double maxLatencyMs = 0.0;
  [[nodiscard]] double growthMiB() const { return endMiB - startMiB; }
  [[nodiscard]] double growthShare() const { return startMiB > 0 ? growthMiB() / startMiB : 0.0; }
};

// The work page's test world with its own hub on ephemeral live-data ports and the real viewer.
class SoakWorld final : public veyrun::test::WorkPageWorld {
 public:
  void TestBody() override {}
  bool start() {
    for (const quint16 port : {ports.pointCloud, ports.pose, ports.callback}) {
      if (!httpServers.registerPort(port)) return false;
    }
    veyrun::test::await(hub.init());
    SetUp();
    if (HasFatalFailure()) return false;
    if (!engine->init()) return false;
    toViewer = hub.pointCloudStream().listen(
        [this](const veyrun::SlamAlgData& data) { static_cast<void>(engine->pushData(data)); });
    preview.emplace(engine->openPreview());
    scanner->livePush().setTargetPorts(
        {.pointCloud = httpServers.listeningPort(ports.pointCloud).value_or(0),
         .pose = httpServers.listeningPort(ports.pose).value_or(0)});
    return true;
  }
  void stop() {
    if (preview) {
      static_cast<void>(engine->closeWindow());
      static_cast<void>(veyrun::test::await(std::move(*preview)));
      preview.reset();
    }
    toViewer = {};
    TearDown();
  }
  // Opens "/slam" on a job that is past its count-down, with the statistics dashboard shown.
  bool openWorkingPage() {
    // A phone's portrait page: its header switches the dashboard on.
    resize(390, 844);
    openPage();
    if (HasFatalFailure()) return false;
    auto& state = scanner->state();
    state.dataReadyAt = 0;
    state.workStatus = 1;
    state.workSeconds = 30;
    if (!follow([&] { return shown("endWorkButton") != nullptr; })) return false;
    tap("infoButton");
    return veyrun::test::waitUntil([&] { return shown("statsDashboard") != nullptr; }, 5s);
  }
  // One second of the scanner: its job clock and the connection check's status reads.
  void second() {
    scanner->state().advanceJob(1);
    veyrun::detach([](std::shared_ptr<veyrun::SlamDevice> scanned) -> QCoro::Task<> {
      static_cast<void>(co_await scanned->getWorkStatus());
      static_cast<void>(co_await scanned->getErrorStatus());
    }(device));
  }
  void push(std::uint32_t frame) {
    std::vector<veyrun::payloads::XyzPoint> points(cloudPoints);
    for (int i = 0; i < cloudPoints; ++i) {
      const float angle = static_cast<float>(i) * 0.01f;
      points[i] = {static_cast<float>(frame) * 0.05f + angle, static_cast<float>(i % 97) * 0.1f,
                   static_cast<float>(i % 13) * 0.2f};
    }
    // A scanner that cannot keep up drops frames rather than queueing them.
    if (scanner->livePush().pending() > 4) return;
    scanner->livePush().sendCloud(points);
    scanner->livePush().sendPose({.x = frame * 0.05, .y = 0.0, .z = 1.2});
  }

 private:
  [[nodiscard]] veyrun::SlamDataHelper& liveHub() override { return hub; }
  [[nodiscard]] QString viewerLibrary() const override { return QString::fromUtf8(RAVLO_UI_PATH); }

  const veyrun::LiveHttpPorts ports;
  veyrun::HttpServerManager httpServers{
      {.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true}};
  veyrun::SlamCloudPointDataClient tcpClient{veyrun::SlamCloudPointDataSettings{}};
  veyrun::SlamDataHelper hub{httpServers, tcpClient, {}};
  veyrun::Subscription toViewer;
  std::optional<QCoro::Task<veyrun::ViewerResult<void>>> preview;
};

// Runs the stream for `seconds` with the scanner's second and the latency probe going.
PhaseFigures runPhase(SoakWorld& world, double seconds, double settleSeconds) {
  PhaseFigures figures;
  std::vector<double> latencies;
  std::uint32_t frame = 0;
  QTimer pushTimer;
  pushTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&pushTimer, &QTimer::timeout, [&] { world.push(frame++); });
  pushTimer.start(pushPeriodMs);
  QTimer secondTimer;
  QObject::connect(&secondTimer, &QTimer::timeout, [&] { world.second(); });
  secondTimer.start(1000);
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QElapsedTimer clock;
  clock.start();
  bool settled = false;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const auto posted = Clock::now();
    QMetaObject::invokeMethod(
        &probe,
        [&, posted] {
          if (!settled) return;
          latencies.push_back(
              std::chrono::duration<double, std::milli>(Clock::now() - posted).count());
        },
        Qt::QueuedConnection);
  });
  probe.start(probePeriodMs);
  const double total = settleSeconds + seconds;
  while (clock.elapsed() < total * 1000.0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!settled && clock.elapsed() >= settleSeconds * 1000.0) {
      settled = true;
      figures.startMiB = residentMiB();
    }
  }
  figures.endMiB = residentMiB();
  pushTimer.stop();
  secondTimer.stop();
  probe.stop();
  if (!latencies.empty()) {
    double sum = 0.0;
    for (const double each : latencies) sum += each;
    figures.meanLatencyMs = sum / static_cast<double>(latencies.size());
    figures.maxLatencyMs = *std::max_element(latencies.begin(), latencies.end());
  }
  return figures;
}

void print(const char* phase, const PhaseFigures& figures) {
  std::cout << std::fixed << std::setprecision(2) << phase << ": resident " << figures.startMiB
            << " MiB -> " << figures.endMiB << " MiB (growth " << figures.growthMiB() << " MiB, "
            << figures.growthShare() * 100.0 << " %), UI event latency mean "
            << figures.meanLatencyMs << " ms, max " << figures.maxLatencyMs << " ms\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  double seconds = 600.0;
  double settleSeconds = 60.0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::strtod(argv[i + 1], nullptr);
    if (std::strcmp(argv[i], "--settle") == 0) settleSeconds = std::strtod(argv[i + 1], nullptr);
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication app(argc, argv);
  SoakWorld world;
  if (!world.start()) {
    std::cerr << "the work page's world did not start\n";
    return 1;
  }
  std::cout << "phase of " << seconds << " s each after " << settleSeconds << " s to settle\n";
  const PhaseFigures preview = runPhase(world, seconds, settleSeconds);
  print("desktop preview alone", preview);
  if (!world.openWorkingPage()) {
    std::cerr << "the work page did not open on a running job\n";
    world.stop();
    return 1;
  }
  const PhaseFigures page = runPhase(world, seconds, settleSeconds);
  print("work page of a running job", page);
  const auto ratio = [](double ours, double reference) {
    return reference != 0.0 ? ours / reference : 0.0;
  };
  std::cout << std::setprecision(3) << "ratio work page / preview (resident growth): "
            << ratio(page.growthMiB(), preview.growthMiB()) << "\n"
            << "ratio work page / preview (mean UI event latency): "
            << ratio(page.meanLatencyMs, preview.meanLatencyMs) << "\n"
            << "work page's resident memory flat within 10 %: "
            << (std::abs(page.growthShare()) <= 0.10 ? "yes" : "no") << "\n";
  world.stop();
  return 0;
}
