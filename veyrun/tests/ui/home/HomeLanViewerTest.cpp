// The LAN panel end to end under Xvfb: the emulator streams composed frames on its data
// port, the panel's Connect opens the real viewer window, and the window shows the points.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include "BuildPath.h"
#include "HomePageWorld.h"
#include "QtEnvelopes.h"
#include "ScannerEmulator.h"
#include "ScannerPayloads.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/SlamDataHelper.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using emulator::DataPort;
using namespace std::chrono_literals;

// A composed frame at `at` with a small grid of white points around it.
QByteArray framePayload(const Point3D& at) {
  std::vector<payloads::ColouredPoint> points;
  for (int i = -20; i <= 20; ++i) {
    for (int j = -20; j <= 20; ++j) {
      points.push_back({.x = static_cast<float>(at.x + i * 0.05),
                        .y = static_cast<float>(at.y + j * 0.05),
                        .z = static_cast<float>(at.z),
                        .intensity = 255,
                        .red = 255,
                        .green = 255,
                        .blue = 255});
    }
  }
  const payloads::Pose pose{.x = at.x, .y = at.y, .z = at.z};
  return payloads::toQByteArray(payloads::composedFrame(pose, points));
}

// The first mapped child of the root large enough to be the viewer window: its X id.
std::optional<QString> viewerWindowId() {
  QProcess info;
  info.start("xwininfo", {"-root", "-children"});
  if (!info.waitForFinished(5000)) return std::nullopt;
  static const QRegularExpression child(R"(^\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+)");
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
    const auto match = child.match(line);
    if (match.hasMatch() && match.captured(2).toInt() >= 200 && match.captured(3).toInt() >= 200) {
      return match.captured(1);
    }
  }
  return std::nullopt;
}

// Pixels of the window unlike its most common colour, from an xwd dump (32 bits a pixel).
std::optional<qsizetype> foregroundPixels(const QString& windowId) {
  QProcess dump;
  dump.start("xwd", {"-silent", "-id", windowId});
  if (!dump.waitForFinished(10000)) return std::nullopt;
  const QByteArray bytes = dump.readAllStandardOutput();
  if (bytes.size() < 100) return std::nullopt;
  auto field = [&](int index) { return qFromBigEndian<quint32>(bytes.constData() + index * 4); };
  const quint32 headerSize = field(0);
  const quint32 width = field(4);
  const quint32 height = field(5);
  const quint32 bitsPerPixel = field(11);
  const quint32 bytesPerLine = field(12);
  const quint32 colourMask = field(14) | field(15) | field(16);
  const quint32 colours = field(19);
  const qsizetype start = headerSize + colours * 12;
  if (bitsPerPixel != 32 || bytes.size() < start + qsizetype(bytesPerLine) * height) {
    return std::nullopt;
  }
  std::map<quint32, qsizetype> counts;
  for (quint32 y = 0; y < height; ++y) {
    const char* row = bytes.constData() + start + qsizetype(y) * bytesPerLine;
    for (quint32 x = 0; x < width; ++x) {
      ++counts[qFromUnaligned<quint32>(row + x * 4) & colourMask];
    }
  }
  const auto background =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return qsizetype(width) * height - background->second;
}

TEST(HomeLanViewerTest, ConnectOpensTheViewerWhichShowsTheStreamedFrames) {
  QTemporaryDir dir;
  emulator::ScannerEmulator scanner({.dataPorts = emulator::DataPortsConfig{0, 0, 0}});
  ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
  SlamDataHelper* hub = nullptr;
  test::HomePageWorld world({
      .viewerLibrary = RAVLO_UI_PATH,
      .relayProgram = {},
      .folder = dir.path(),
      .scannerPort = scanner.port(),
      .dataPorts = {.pointCloud = scanner.dataPorts().port(DataPort::pointCloud),
                    .pose = scanner.dataPorts().port(DataPort::pose),
                    .frame = scanner.dataPorts().port(DataPort::frame)},
      .onReceivedTcpData =
          [&hub](SlamDataType type, const QByteArray& payload) {
            if (hub) hub->onReceivedTcpData(type, payload);
          },
  });
  HttpServerManager httpServers({.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true});
  SlamDataHelper helper(httpServers, world.dataClient(), {});
  hub = &helper;
  const Subscription toPage = helper.pointCloudStream().listen(
      [&](const SlamAlgData& data) { world.liveStream().add(data); });

  HomeDesktopPageState& page = world.page();
  page.initState();
  page.forwarding()->setAddress(QStringLiteral("127.0.0.1"));
  page.forwarding()->connect();
  EXPECT_TRUE(world.previewWindow().windowOpened());
  ASSERT_TRUE(test::waitUntil([&] { return page.forwarding()->pointCloudPortUp(); }));

  // The hub holds the first poses back and the viewer drops pushes until its window runs:
  // send a first frame until it shows, then more than ten in one go.
  const Point3D first{1.0, 1.0, 1.0};
  ASSERT_TRUE(test::waitUntil(
      [&] {
        if (!scanner.dataPorts().server(DataPort::frame).isSending()) {
          scanner.dataPorts().sendPayloads(DataPort::frame, {framePayload(first)});
        }
        return world.viewer().getCurrentPos() == first;
      },
      test::longWait))
      << world.viewer().getCurrentPos().toString().toStdString();
  QList<QByteArray> frames;
  Point3D last;
  for (int i = 1; i <= 12; ++i) {
    last = {1.0 + i * 0.25, 1.0 - i * 0.125, 1.0 + i * 0.5};
    frames.append(framePayload(last));
  }
  scanner.dataPorts().sendPayloads(DataPort::frame, frames, {.chunkSize = 4096});
  EXPECT_TRUE(
      test::waitUntil([&] { return world.viewer().getCurrentPos() == last; }, test::longWait))
      << world.viewer().getCurrentPos().toString().toStdString();

  std::optional<QString> window;
  ASSERT_TRUE(test::waitUntil([&] { return (window = viewerWindowId()).has_value(); }));
  std::optional<qsizetype> shown;
  EXPECT_TRUE(test::waitUntil(
      [&] {
        shown = foregroundPixels(*window);
        return shown && *shown > 100;
      },
      test::longWait))
      << "pixels unlike the background: " << shown.value_or(-1);
  RecordProperty("foregroundPixels", std::to_string(shown.value_or(-1)));

  test::await(page.forwarding()->disconnectAsync());
  EXPECT_TRUE(test::waitUntil([&] { return !world.previewWindow().windowOpened(); }));
}

}  // namespace
}  // namespace veyrun
