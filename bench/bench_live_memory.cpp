// A long live preview at a scanner's rate, for memory: the scanner emulator's point-cloud and
// pose data ports send a 20,000-point cloud and a pose every 100 ms, the app's LAN data client
// (SlamCloudPointDataClient) takes them off the sockets and hands each to the app's viewer
// facade (CloudEnginManager), which pushes it on its "slam_data" thread into the viewer library
// loaded by path, whose window runs on "slam_windows" (under Xvfb when no display is set) with
// its out-of-core cache in a temporary folder. The library is the viewer's own objects plus a
// probe that reads its cache. Every 5 s it samples the process's resident memory (VmRSS in
// /proc/self/status) and the bytes of out-of-core clouds the viewer holds, then prints how flat the
// resident memory stayed after the first minute and how the cache compares with its configured
// budget. The camera does what a user watching the scan does, in turns of 30 s: 10 s following
// the scanner (the app's follow button), 10 s still following but turned round by a mouse drag
// to look back along the scanned trail, then 10 s on the whole scan (manual roaming and the
// window's global view), so the file query reads the trees' nodes from disk near and far.
// Usage: bench_live_memory [--seconds N] [--partial] [--library PATH]   (default 600 s)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTimer>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "ScannerEmulator.h"
#include "ScannerPayloads.h"
#include "TempFolder.h"
#include "XvfbRerun.h"
#include "app/Preferences.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "slam/src/protocol/SlamAlgData.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"

namespace {

using veyrun::emulator::DataPort;
using veyrun::emulator::ScannerEmulator;

constexpr int cloudPoints = 20000;
constexpr int periodMs = 100;
constexpr int sampleMs = 5000;
constexpr int cacheSampleMs = 500;
constexpr int cameraTurnMs = 30000;
constexpr int lookBackMs = 10000;
constexpr int globalViewMs = 20000;
// Half a turn at the window's 0.12 degrees per dragged pixel.
constexpr float halfTurnPixels = 1500.0f;
constexpr double firstMinute = 60.0;

struct Sample {
  double seconds = 0.0;
  double residentMiB = 0.0;
  double cacheMiB = 0.0;
  // The highest cache figure of the half-second reads since the previous sample.
  double cacheHighMiB = 0.0;
};

// A field of /proc/self/status in kB, as MiB.
double statusMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::strtod(line.c_str() + field.size(), nullptr) / 1024.0;
    }
  }
  return 0.0;
}

double residentMiB() {
  return statusMiB("VmRSS:");
}

// The allocator's view, to tell live data from pages it keeps: bytes in use in its arenas,
// bytes free in them, and blocks it mapped on their own.
std::string heapText() {
  const struct mallinfo2 info = mallinfo2();
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << "heap in use "
       << static_cast<double>(info.uordblks) / (1 << 20) << " MiB, free in arenas "
       << static_cast<double>(info.fordblks) / (1 << 20) << ", mapped blocks "
       << static_cast<double>(info.hblkhd) / (1 << 20);
  return text.str();
}

// The scanner walks 0.3 m along x per cloud and sees points up to 15 m around it, so the tree
// keeps growing into new space as a real scan does.
class ScanPath {
 public:
  [[nodiscard]] QByteArray nextCloud() {
    std::uniform_real_distribution<float> around(-15.0f, 15.0f);
    std::uniform_real_distribution<float> height(-2.0f, 12.0f);
    std::vector<veyrun::payloads::XyzPoint> points(cloudPoints);
    const float x = position();
    for (auto& p : points) p = {x + around(random), around(random), height(random)};
    return veyrun::payloads::toQByteArray(veyrun::payloads::rawCloud(points));
  }
  [[nodiscard]] QByteArray nextPose() {
    const veyrun::payloads::Pose pose{.x = position(), .y = 0.0, .z = 1.5};
    ++step;
    return veyrun::payloads::toQByteArray(veyrun::payloads::poses(std::span(&pose, 1)));
  }

 private:
  [[nodiscard]] float position() const { return 0.3f * static_cast<float>(step); }

  std::mt19937 random{47};
  long step = 0;
};

bool hasFlag(int argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return true;
  }
  return false;
}

// The text after `option`, else `fallback`.
QString argumentText(int argc, char** argv, const char* option, const char* fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) return QString::fromLocal8Bit(argv[i + 1]);
  }
  return QString::fromLocal8Bit(fallback);
}

double argumentSeconds(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0) return std::strtod(argv[i + 1], nullptr);
  }
  return 600.0;
}

template <class Done>
bool spinUntil(Done done, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return done();
}

void printSummary(const std::vector<Sample>& samples, double budgetMiB) {
  std::vector<Sample> settled;
  std::copy_if(samples.begin(), samples.end(), std::back_inserter(settled),
               [](const Sample& s) { return s.seconds >= firstMinute; });
  if (settled.empty()) settled = samples;
  if (settled.empty()) return;
  const auto [low, high] = std::minmax_element(
      settled.begin(), settled.end(),
      [](const Sample& a, const Sample& b) { return a.residentMiB < b.residentMiB; });
  const double first = settled.front().residentMiB;
  double cacheHigh = 0.0;
  double cacheSum = 0.0;
  std::size_t cacheUsed = 0;
  for (const Sample& s : settled) {
    cacheHigh = std::max(cacheHigh, s.cacheHighMiB);
    cacheSum += s.cacheMiB;
    cacheUsed += s.cacheHighMiB > 0.0 ? 1 : 0;
  }
  std::cout << std::fixed << std::setprecision(1);
  std::cout << "resident memory after the first minute: first " << first << " MiB, lowest "
            << low->residentMiB << ", highest " << high->residentMiB << ", last "
            << settled.back().residentMiB << "; highest / first "
            << 100.0 * high->residentMiB / first << " % (flat within 10 % means at most 110 %)\n";
  std::cout << "out-of-core cache after the first minute: mean "
            << cacheSum / static_cast<double>(settled.size()) << " MiB, highest " << cacheHigh
            << " MiB (half-second reads), budget " << budgetMiB << " MiB; highest / budget "
            << 100.0 * cacheHigh / budgetMiB << " % (within 10 % means at most 110 %); in use in "
            << cacheUsed << " of " << settled.size() << " sampling periods\n";
}

// The probe's reads of the loaded library: the same handle as the facade's, so the same state.
struct Probe {
  explicit Probe(QLibrary& library)
      : outOfCoreBytes(
            reinterpret_cast<std::int64_t (*)()>(library.resolve("ravloProbeOutOfCoreBytes"))),
        renderCacheBytes(
            reinterpret_cast<std::int64_t (*)()>(library.resolve("ravloProbeRenderCacheBytes"))),
        windowRunning(reinterpret_cast<bool (*)()>(library.resolve("ravloProbeWindowRunning"))),
        resetGlobalView(reinterpret_cast<void (*)()>(library.resolve("apiResetGlobalView"))),
        dragView(reinterpret_cast<void (*)(float, float)>(library.resolve("ravloProbeDragView"))) {}
  [[nodiscard]] bool complete() const {
    return outOfCoreBytes != nullptr && renderCacheBytes != nullptr && windowRunning != nullptr &&
           resetGlobalView != nullptr && dragView != nullptr;
  }
  std::int64_t (*outOfCoreBytes)();
  std::int64_t (*renderCacheBytes)();
  bool (*windowRunning)();
  // The window's double click; the app's facade has no call for it.
  void (*resetGlobalView)();
  void (*dragView)(float dx, float dy);
};

}  // namespace

int main(int argc, char** argv) {
  veyrun::bench::rerunUnderXvfbWithoutDisplay(argc, argv);
  const double seconds = argumentSeconds(argc, argv);
  QCoreApplication app(argc, argv);
  const veyrun::bench::TempFolder folder("bench-live-memory");

  ScannerEmulator scanner(veyrun::emulator::EmulatorConfig{
      .address = QHostAddress::LocalHost, .dataPorts = veyrun::emulator::DataPortsConfig{0, 0, 0}});
  if (!scanner.start()) {
    std::cerr << "scanner emulator: " << scanner.errorString().toStdString() << "\n";
    return 1;
  }

  const QString libraryPath = argumentText(argc, argv, "--library", RAVLO_PROBE_LIBRARY);
  QLibrary library(libraryPath);
  if (!library.load() || !Probe(library).complete()) {
    std::cerr << "cannot load the probed viewer library " << libraryPath.toStdString() << "\n";
    return 1;
  }
  const Probe viewer(library);
  veyrun::Preferences preferences(
      QString::fromStdString((folder.root() / "settings.ini").string()));
  // "--partial": the app's preview without the global cloud, where the window shows the nearby
  // out-of-core nodes instead.
  if (hasFlag(argc, argv, "--partial")) {
    preferences.setText(QString::fromLatin1(veyrun::CloudEnginManager::globalPreviewKey),
                        QStringLiteral("false"));
  }
  veyrun::CloudEnginManager engine(
      veyrun::ViewerSettings{.libraryPath = libraryPath,
                             .cacheFolder = QString::fromStdString(folder.root().string())},
      preferences);
  if (!engine.init()) {
    std::cerr << "the viewer facade did not start\n";
    return 1;
  }
  bool closed = false;
  QObject::connect(&engine, &veyrun::CloudEnginManager::previewClosed,
                   [&closed](const QString&) { closed = true; });
  auto preview = engine.openPreview();
  if (!spinUntil([&] { return viewer.windowRunning(); }, 20000)) {
    std::cerr << "the viewer window did not open: no display or no OpenGL 4.3 core context\n";
    return 1;
  }

  veyrun::SlamCloudPointDataSettings settings;
  settings.ports = {.pointCloud = scanner.dataPorts().port(DataPort::pointCloud),
                    .pose = scanner.dataPorts().port(DataPort::pose),
                    .frame = scanner.dataPorts().port(DataPort::frame)};
  settings.documentsFolder = [&folder] { return QString::fromStdString(folder.root().string()); };
  veyrun::SlamCloudPointDataClient client(std::move(settings));
  long pushed = 0;
  long refused = 0;
  client.setPayloadCallback([&](veyrun::SlamDataType type, const QByteArray& payload) {
    ++(engine.pushData(veyrun::SlamAlgData{type, payload}) ? pushed : refused);
  });
  client.connect(QStringLiteral("127.0.0.1"));
  if (!spinUntil([&] { return client.isPointCloudConnected() && client.isPoseConnected(); },
                 10000)) {
    std::cerr << "the data client did not connect to the emulator\n";
  }

  ScanPath path;
  long sent = 0;
  QTimer feed;
  QObject::connect(&feed, &QTimer::timeout, [&] {
    scanner.dataPorts().sendPayloads(DataPort::pose, {path.nextPose()});
    scanner.dataPorts().sendPayloads(DataPort::pointCloud, {path.nextCloud()});
    ++sent;
  });
  // Follow the scanner, look back along the trail, then look at the whole scan, in turns.
  enum class Shot { none, follow, lookBack, global };
  Shot shot = Shot::none;
  long globalViews = 0;
  QTimer camera;
  QElapsedTimer cameraClock;
  QObject::connect(&camera, &QTimer::timeout, [&] {
    const qint64 inTurn = cameraClock.elapsed() % cameraTurnMs;
    const Shot next = inTurn < lookBackMs     ? Shot::follow
                      : inTurn < globalViewMs ? Shot::lookBack
                                              : Shot::global;
    if (next == shot) return;
    shot = next;
    const bool follow = shot != Shot::global;
    // Switching to follow also drops the previous turn's drag.
    if (!engine.setRoamingMode(follow ? veyrun::RoamingMode::follow
                                      : veyrun::RoamingMode::manual)) {
      std::cerr << "the viewer refused the roaming mode\n";
    }
    if (shot == Shot::lookBack) viewer.dragView(halfTurnPixels, 0.0f);
    if (shot == Shot::global) {
      viewer.resetGlobalView();
      ++globalViews;
    }
  });
  std::vector<Sample> samples;
  QElapsedTimer clock;
  double cacheHigh = 0.0;
  QTimer cacheReader;
  QObject::connect(&cacheReader, &QTimer::timeout, [&] {
    cacheHigh = std::max(cacheHigh, static_cast<double>(viewer.outOfCoreBytes()) / (1 << 20));
  });
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    const double cache = static_cast<double>(viewer.outOfCoreBytes()) / (1 << 20);
    const Sample s{clock.elapsed() / 1000.0, residentMiB(), cache, std::max(cacheHigh, cache)};
    cacheHigh = 0.0;
    samples.push_back(s);
    if (samples.size() % 6 == 0) {
      std::cout << std::fixed << std::setprecision(1) << "t " << s.seconds << " s: resident "
                << s.residentMiB << " MiB, out-of-core cache " << s.cacheMiB << " MiB (highest "
                << s.cacheHighMiB << "), clouds sent " << sent << ", payloads pushed " << pushed
                << "; " << heapText() << std::endl;
    }
  });
  clock.start();
  cameraClock.start();
  feed.start(periodMs);
  camera.start(periodMs);
  cacheReader.start(cacheSampleMs);
  sampler.start(sampleMs);
  spinUntil([&] { return clock.elapsed() >= static_cast<qint64>(seconds * 1000.0); },
            static_cast<int>(seconds * 1000.0) + 1000);
  feed.stop();
  camera.stop();
  cacheReader.stop();
  sampler.stop();

  const double budgetMiB = static_cast<double>(viewer.renderCacheBytes()) / (1 << 20);
  std::cout << "clouds sent " << sent << " of " << cloudPoints << " points, payloads pushed "
            << pushed << ", refused " << refused << "; global views " << globalViews << "\n";
  printSummary(samples, budgetMiB);
  // Between the samples too, such as during a tree build. Flushed before the window closes,
  // which may end the process.
  std::cout << "peak resident memory of the whole run (VmHWM): " << statusMiB("VmHWM:") << " MiB"
            << std::endl;

  client.disconnect();
  (void)engine.closeWindow();
  spinUntil([&] { return closed; }, 20000);
  // The viewer empties its cache folder after the window has gone; the temporary folder goes
  // once that has ended.
  const std::filesystem::path cache = folder.root() / "cloud" / "oocCache";
  spinUntil(
      [&] {
        std::error_code error;
        return std::filesystem::is_empty(cache, error) || error;
      },
      60000);
  return 0;
}
