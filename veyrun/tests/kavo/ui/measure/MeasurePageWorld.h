/*
 * Builds a complete surrounding for a point measurement page, in which satellite data is simulated
 * and time moves only when a test steps it. The constructor sets up the pages, resolves a project
 * and connects the receiver; publish() then hands the pages, modal layer and toasts to a QML
 * engine. feed() plays recorded sentences through the simulator, and the read-back methods show
 * what reached the store and the preferences. The members refer to one another, so their order of
 * declaration is part of the design. Tests should check projectReady and connected before relying
 * on either, since the constructor does not fail by itself.
 */
#pragma once

#include <map>
#include <memory>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QVariantList>

#include "BuildPath.h"
#include "ReceiverSimulator.h"
#include "TimeFactor.h"
#include "app/Preferences.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/rtk/PointMeasureHelper.h"
#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "kavo/support/TransformationStandIn.h"
#include "kavo/tts/support/SpeechDoubles.h"
#include "kavo/ui/common/ModalLayer.h"
#include "kavo/ui/measure/MeasurePages.h"
#include "kavo/ui/measure/PointMeasureBloc.h"
#include "kavo/ui/support/SimulatedReceiver.h"
#include "route/Navigator.h"
#include "support/MemorySecureStore.h"
#include "support/ProvidedSingletons.h"
#include "support/TempFolders.h"
#include "widgets/overlay/ToastService.h"

namespace kavo::test {

// Everything the point measurement page stands on: the receiver simulator as the current
// receiver with the real sampler, the module's store in a temporary folder with the loopback
// transformation stand-in and a current project, the configuration on a real preference
// file, a recording speech engine, the shell's toasts and the module's modal layer.
struct MeasurePageWorld {
  MeasurePageWorld(veyrun::Navigator& navigator, const QUrl& root, std::optional<double> height,
                   QString localeName)
      : locale(std::move(localeName)),
        pages(MeasurePages::Deps{
            .makeBloc =
                [this] {
                  // Each call makes a separate bloc, but all of them share this world's receivers,
                  // projects and configuration. The lambda captures this, so the world must stay
                  // at its address and outlive the pages.
                  return std::make_unique<PointMeasureBloc>(PointMeasureDeps{
                      .receivers = receivers, .projects = projects, .configs = configs});
                },
            .speech = speech,
            .toasts = [this]() -> veyrun::ToastService& { return toasts; },
            .modal = modal,
            .navigator = navigator,
            .root = root,
            .localeName = [this] { return locale; }}) {
    // Written before any page asks for a bloc, so the bloc can start from this height. With no
    // height given, the preference is left untouched.
    if (height) (*configs.get<DeviceInfoConfig>())->setDeviceHeight(*height);
    // Asking for the current project also resolves it, and the store refuses points until that has
    // happened.
    projectReady = projects.currentProject().has_value();
    // The device takes ownership of its connection, so it gets a forwarding one while the
    // simulator stays a member that tests can drive.
    receivers.setDevice(std::make_unique<KavoDevice>(QStringLiteral("KAVO1000000000001"),
                                                     std::make_unique<ForwardConnection>(simulator),
                                                     receivers.proxyDeps()));
    // The connection attempt runs on the stepped clock, so it has to be started first and the
    // clock then moved, by at most 6 seconds, until it is done.
    Started<bool> connecting(receivers.device()->connect());
    connected = passUntil(
        clock, [&] { return connecting.done(); }, std::chrono::seconds(6));
  }

  void publish(QQmlContext& context) {
    // The engine made the last world's singletons; these replace them.
    veyrun::test::clearSingletonsForNewWorld(*context.engine());
    provideAll(*context.engine(), pages, modal, toasts);
  }

  // Sends the fixture's sentences [from, to) in chunks of 37 characters.
  void feed(int from, int to) {
    QString text;
    // The upper bound is excluded: feed(2, 5) sends the sentences at 2, 3 and 4. A range past the
    // end is cut to what exists.
    for (const QString& sentence : fixtureLines().mid(from, to - from))
      text += sentence + QStringLiteral("\r\n");
    // The chunks ignore sentence borders, so the receiving side must join them again. A text of 80
    // characters goes out as 37, 37 and 6.
    for (qsizetype at = 0; at < text.size(); at += 37) simulator.sendChunk(text.mid(at, 37));
    pass(clock, std::chrono::milliseconds(5));
  }

  [[nodiscard]] static QStringList fixtureLines() {
    QFile file(QString(VEYRUN_POINT_MEASURE_FIXTURE));
    // An unreadable fixture gives an empty list, and feed() then sends nothing.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& line : QString::fromLatin1(file.readAll()).split('\n')) {
      if (line.startsWith('$')) out.append(line);
    }
    return out;
  }

  // python3-nmea2's mean of the fixture's first `total` fixed samples.
  [[nodiscard]] static QVariantMap pythonMean(int total) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString(VEYRUN_POINT_MEAN_SCRIPT), QString(VEYRUN_POINT_MEASURE_FIXTURE),
                  QString::number(total)});
    // A timeout or a nonzero exit code gives an empty map, so a caller should check for the keys
    // before comparing numbers.
    if (!python.waitForFinished(veyrun_test::scaledMs(20000)) || python.exitCode() != 0) return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object().toVariantMap();
  }

  // The points of the current project, read back from the store.
  [[nodiscard]] QVariantList storedPoints() {
    QVariantList out;
    const auto project = projects.currentProject();
    if (!project) return out;
    for (const CoordPoint& point : project->points) {
      // Missing values are replaced so that QML sees plain types: coordinates become 0.0, the
      // height and the satellite count -1, and the height type an empty string.
      out.append(QVariantMap{
          {QStringLiteral("id"), point.id},
          {QStringLiteral("name"), point.name},
          {QStringLiteral("type"), point.type},
          {QStringLiteral("b"), point.blh ? point.blh->b : 0.0},
          {QStringLiteral("l"), point.blh ? point.blh->l : 0.0},
          {QStringLiteral("h"), point.blh ? point.blh->h : 0.0},
          {QStringLiteral("deviceHeight"), point.deviceHeight.value_or(-1)},
          {QStringLiteral("deviceHeightType"), point.deviceHeightType.value_or(QString())},
          {QStringLiteral("solSatellite"), point.solSatellite.value_or(-1)}});
    }
    return out;
  }

  [[nodiscard]] double storedDeviceHeight() {
    return (*configs.get<DeviceInfoConfig>())->deviceHeight();
  }

  QString locale;
  veyrun::test::SteppedClock clock;
  veyrun::test::TempFolders folders;
  std::map<QString, QString> entries;
  veyrun::test::MemorySecureStore secrets{entries};
  TransformationStandIn standIn;
  ProjectRepository projects{secrets, [this] {
                               TransformationSettings s;
                               s.port = standIn.port();
                               s.timeoutMs = 1500;
                               return s;
                             }()};
  veyrun::Preferences preferences{folders.path("prefs.ini")};
  KavoConfigManager configs{preferences};
  FakeApnDatabase database;
  veyrun::emulator::ReceiverSimulator simulator;
  // Declared after the clock, the database and the simulator because it uses them, and therefore
  // destroyed before them.
  KavoRepository receivers{KavoRepositoryDeps{.timers = clock,
                                              .apnDatabase = &database,
                                              .measurers = PointMeasureHelper::factory(),
                                              .ntrip = {}}};
  veyrun::ToastService toasts{clock};
  RecordingSpeechEngine speech;
  ModalLayer modal;
  // Comes after the members its dependencies refer to; moving it up would hand it references to
  // objects not yet built.
  MeasurePages pages;
  bool projectReady = false;
  bool connected = false;
};

}  // namespace kavo::test
