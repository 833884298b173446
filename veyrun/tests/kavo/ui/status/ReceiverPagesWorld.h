#pragma once

#include <chrono>
#include <map>
#include <memory>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include "BuildPath.h"
#include "ReceiverSimulator.h"
#include "app/Preferences.h"
#include "cosa_reading/res/COSAReader.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/data/config/KavoConfigManager.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "kavo/support/TransformationStandIn.h"
#include "kavo/ui/common/ModalLayer.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "support/ManualTimerSource.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "widgets/overlay/ToastService.h"

namespace kavo::test {

// The operators' database as the module reads it: the real reader on a hand-made fixture
// with 222/01 (two profiles) and 460/00.
class FixtureOperators final : public ApnDatabase {
 public:
  FixtureOperators() {
    QFile file(QString(VEYRUN_OPERATORS_FIXTURE));
    if (file.open(QIODevice::ReadOnly)) {
      if (auto parsed = cosa::COSAReader::parse(file.readAll())) reader = std::move(*parsed);
    }
  }
  QCoro::Task<veyrun::Result<std::optional<QList<cosa::CosaItem>>, ApnDatabaseError>> getCosaList(
      QString mcc, QString mnc) override {
    asked.append(mcc + QLatin1Char('/') + mnc);
    const QList<cosa::CosaItem>* rows = reader.getCosaList(mcc, mnc);
    if (!rows) co_return std::optional<QList<cosa::CosaItem>>();
    co_return std::optional<QList<cosa::CosaItem>>(*rows);
  }
  [[nodiscard]] bool loaded() const { return !reader.table().empty(); }

  QStringList asked;

 private:
  cosa::COSAReader reader;
};

// The sentence "$<body>*hh" with the XOR checksum Python computes over the body's bytes.
inline QString pythonSentence(const QString& body) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, functools\n"
                               "body = sys.argv[1].encode()\n"
                               "print('$%s*%02x' % (sys.argv[1], "
                               "functools.reduce(lambda a, c: a ^ c, body, 0)), end='')"),
                body});
  if (!python.waitForFinished(veyrun_test::scaledMs(20000)))
    return QStringLiteral("python did not finish");
  return QString::fromUtf8(python.readAllStandardOutput());
}

// One test's world of the receiver's pages: the module's store and settings in temporary
// folders (the transformation stand-in on loopback), the fixture operators, the receiver
// repository on a timer source the test advances, the shell's toasts, modal layer,
// navigator and controller registry. The receiver, when there is one, is the simulator.
struct ReceiverPagesWorld {
  ReceiverPagesWorld() = default;
  ReceiverPagesWorld(const ReceiverPagesWorld&) = delete;
  ReceiverPagesWorld& operator=(const ReceiverPagesWorld&) = delete;

  // Makes the simulator the current receiver and connects it.
  veyrun::emulator::ReceiverSimulator& connectReceiver() {
    auto link = std::make_unique<veyrun::emulator::ReceiverSimulator>();
    simulator = link.get();
    receivers.setDevice(std::make_unique<KavoDevice>(QStringLiteral("KAVO1000000000001"),
                                                     std::move(link), receivers.proxyDeps()));
    (void)veyrun::test::await(receivers.device()->connect());
    drain();
    return *simulator;
  }

  // The receiver sends these sentence bodies ("OV,APN,...") as one chunk.
  void report(const QStringList& bodies) {
    QString text;
    for (const QString& body : bodies) {
      text += veyrun::emulator::ReceiverSimulator::sentence(body) + QStringLiteral("\r\n");
    }
    simulator->sendChunk(text);
    drain();
  }

  // Turns the event loop until nothing queued is left (bounded).
  static void drain() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  }

  // Moves the timers on by `span` in 10 ms steps, turning the event loop at each.
  void pass(std::chrono::milliseconds span) {
    using namespace std::chrono_literals;
    for (auto done = 0ms; done < span; done += 10ms) {
      timers.advance(10ms);
      drain();
    }
  }

  // Stores a point in the current project; false when the store refused it.
  bool addPoint(const CoordPoint& point) {
    auto added = veyrun::test::await(projects.addPoint(point));
    return added.has_value();
  }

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
  FixtureOperators operators;
  veyrun::test::ManualTimerSource timers;
  KavoRepository receivers{KavoRepositoryDeps{
      .timers = timers, .apnDatabase = &operators, .measurers = {}, .ntrip = {}}};
  veyrun::ToastService toasts{timers};
  ModalLayer modal;
  veyrun::Navigator navigator;
  veyrun::ControllerRegistry registry;
  veyrun::emulator::ReceiverSimulator* simulator = nullptr;
};

}  // namespace kavo::test
