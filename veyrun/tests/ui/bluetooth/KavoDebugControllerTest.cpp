/*
 * Drives the real debug controller of a receiver page against doubles in the same process. A
 * pressed command becomes a write on the bridge, the bridge hands it to the simulated receiver,
 * and the receiver's sentence comes back as a notification that ends up in the received lines. The
 * fixture prepares settings, module, scripted peer and error file first and leaves the controller
 * to make(), so a test can change the script, the environment or the port beforehand. Replies
 * arrive through the event loop, so the tests poll with waitUntil and then check line models,
 * toasts, written bytes and the records in the error file.
 */
#include "ui/bluetooth/KavoDebugController.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "ReceiverPeripheral.h"
#include "ReceiverSimulator.h"
#include "TestCaster.h"
#include "app/ErrorFile.h"
#include "app/Global.h"
#include "app/UncaughtErrors.h"
#include "kavo/KavoModule.h"
#include "kavo/rtk/RtkHelper.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "ui/addDevice/BtScanDoubles.h"
#include "ui/bluetooth/ReceiverGattBridge.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun::test {
namespace {

using namespace std::chrono_literals;
using emulator::ReceiverSimulator;
using Answer = ReceiverSimulator::Answer;

// The controller is not built with the fixture. A test calls make() for an unlinked one or
// connectReceiver() for one with a finished connection.
class KavoDebugControllerTest : public ::testing::Test {
 protected:
  KavoDebugControllerTest() {
    // EXPECT is used in this constructor because the ASSERT macros contain a return and do not
    // compile in one.
    EXPECT_TRUE(caster.listen());
    auto deps = globalDeps(folders, secrets);
    deps.settings.casterHost = QStringLiteral("127.0.0.1");
    global = std::make_unique<Global>(std::move(deps));
    // Passed as a callable, so the host is looked up in global's list when it is asked for. It
    // reads global through this, so global has to outlive the module.
    const auto firstCaster = [this] { return global->rtkList().front().host; };
    module.emplace(moduleTimers,
                   kavo::KavoModule::Settings{.seams = {}, .casterHost = firstCaster});
    // The services must be in the script before a link is opened, because the peer answers service
    // discovery from it.
    script->services = emulator::receiverServices();
    static_cast<void>(receiver.connect());
    errors = std::make_shared<ErrorFile>(folders.path("app"));
    EXPECT_TRUE(errors->ensureFolder());
    // Installed through a static call rather than on an object of this fixture, so the destructor
    // has to undo it before the next test installs its own file.
    UncaughtErrors::install(errors);
  }
  // The controller goes first, and one turn of the event loop lets work queued by its end run
  // while the error file and the module are still in place. Reversing the order would let that
  // work meet a module that is gone.
  ~KavoDebugControllerTest() override {
    controller.reset();
    QCoreApplication::processEvents();
    UncaughtErrors::uninstall();
    module.reset();
  }

  // Writes the environment into the same preferences file that global uses and then has global
  // read it again. The isDev callable asks global at the time of the call, so this works before or
  // after make().
  void setEnv(const char* env) {
    Preferences(folders.path("prefs.ini")).setText(QStringLiteral("localEnv"), env);
    global->loadEnv();
  }

  // Builds the controller without choosing a device. The timeout is a parameter so that a test
  // with a silent receiver need not wait for the default one.
  void make(std::chrono::milliseconds timeout = kavo::BaseRtkManager::defaultTimeout) {
    controller = std::make_unique<KavoDebugController>(KavoDebugDeps{
        .makeGattLink = [this](const QBluetoothDeviceInfo&) -> std::unique_ptr<GattLink> {
          // Counted in the factory itself, so a test can tell a pick that was ignored from one
          // that made a link and failed.
          ++linksMade;
          auto made = std::make_unique<ReceiverGattBridge>(script, clock, receiver);
          // The caller owns the link. The fixture keeps a plain pointer to reach the peer, valid
          // only as long as that link lives.
          bridge = made.get();
          return made;
        },
        .isDev = [this] { return global->env() == Env::DEV; },
        .firstCaster =
            [this] {
              // The address is the first preset's, but a casterPort other than 0 replaces its
              // port. With casterPort 0 the preset's port is used; with the test caster's port the
              // request lands on the local caster. Both are read at the call, so the port may be
              // set after make().
              const RtkAddress& first = global->rtkList().front();
              return std::pair{first.host, casterPort ? int(casterPort) : first.port};
            },
        .toasts = toasts,
        .secrets = *store,
        .recordError = [](const QString& text) { UncaughtErrors::recordFrameworkError(text); },
        .commandTimeout = timeout,
    });
  }

  // Returns with the link up and exactly the success toast shown, so it must run while the toast
  // list is still empty. Answers the simulator should give are best set before the command is
  // pressed, not necessarily before this call.
  void connectReceiver() {
    make();
    controller->chooseDevice(bleDevice("KAVO100_0042", 1));
    ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }));
    ASSERT_EQ(toasts.shown, QStringList{"连接成功"});
  }

  // Counts the tag of an uncaught error in the file's bytes, one per record. A file that cannot be
  // opened counts as 0, which covers the case that nothing has been recorded yet.
  [[nodiscard]] int records() const {
    QFile file(errors->path());
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return static_cast<int>(file.readAll().count(ErrorFile::uncaughtTag.toUtf8()));
  }

  [[nodiscard]] QStringList writtenTo() const {
    QStringList texts;
    for (const PeerWrite& w : script->writes) texts << QString::fromUtf8(w.bytes);
    return texts;
  }

  // Members are destroyed from the bottom up, so the controller at the end goes before the toasts,
  // store, script, clock and receiver that it or its link refers to. Keep new members that the
  // controller uses above it.
  TempFolders folders;
  std::map<QString, QString> secrets;
  // Saves through the store show up in the map above, which lets a test look at the stored entries
  // directly.
  std::unique_ptr<SecureStore> store = std::make_unique<MemorySecureStore>(secrets);
  std::unique_ptr<Global> global;
  QtTimerSource moduleTimers;
  std::optional<kavo::KavoModule> module;
  emulator::TestCaster caster;
  quint16 casterPort = 0;
  ReceiverSimulator receiver;
  SteppedClock clock;
  std::shared_ptr<PeerScript> script = std::make_shared<PeerScript>();
  ReceiverGattBridge* bridge = nullptr;
  int linksMade = 0;
  BtToasts toasts;
  std::shared_ptr<ErrorFile> errors;
  std::unique_ptr<KavoDebugController> controller;
};

TEST_F(KavoDebugControllerTest, versionGoesOutGreenAndOpensTheVersionLines) {
  // The reply's fields run serial number, software, hardware, type. The shown list has them in the
  // opposite order, so SN0042 comes second on the wire after the name and last on the page.
  receiver.setAnswer("GETVER", Answer::replies, {"OV,VER,SN0042,2.1.7,HW3,KAVO100"});
  connectReceiver();
  EXPECT_EQ(controller->deviceName(), "KAVO100_0042");
  // The spy has to be attached before the press, since it counts only signals emitted after its
  // construction.
  QSignalSpy version(controller.get(), &KavoDebugController::versionShown);

  controller->press(KavoDebugCommand::version);
  ASSERT_TRUE(waitUntil([&] { return version.count() == 1; }));
  EXPECT_EQ(version.at(0).at(0).toStringList(),
            (QStringList{"类型: KAVO100", "硬件版本: HW3", "软件版本: 2.1.7", "SN号: SN0042"}));
  // The box keeps the framed sentence together with the prefix and the trailing blank, newline and
  // blank, so the comparison is on the exact text.
  const QString expected = "send:" + ReceiverSimulator::sentence("OV,GETVER") + " \n ";
  // Other sent lines may stand beside this one. Without the flag the loop would pass even if no
  // line matched.
  bool found = false;
  for (const BluetoothMsg& line : controller->sentLines().all()) {
    if (line.text != expected) continue;
    found = true;
    EXPECT_EQ(line.type, BluetoothMsgType::active);
  }
  EXPECT_TRUE(found) << controller->sentLines().shownTexts().join('|').toStdString();
  // The receiver's reply is in the received box, green.
  ASSERT_TRUE(waitUntil([&] {
    return controller->receivedLines().shownTexts().join('|').contains("OV,VER,SN0042");
  }));
}

TEST_F(KavoDebugControllerTest, ggaSwitchLeavesOnlyGgaLinesAndOffShowsEverything) {
  connectReceiver();
  // Two position lines, a satellite line, an error sentence and a note, so that the filter has
  // something of several kinds to hide. The last one is the marker the wait below looks for.
  const QStringList stream = {"$GPGGA,1*00", "#SATV,2*00",
                              ReceiverSimulator::sentence("OV,ECODE,1"), "[bluetooth] note",
                              "$GPGGA,2*00"};
  for (const QString& line : stream) receiver.sendChunk(line);
  ASSERT_TRUE(
      waitUntil([&] { return controller->receivedLines().shownTexts().contains("$GPGGA,2*00"); }));
  controller->setGgaOnly(true);
  // With both switches on, the GGA-only one decides: the two position lines stay visible although
  // hiding them is also asked for.
  controller->setHideGga(true);
  EXPECT_EQ(controller->receivedLines().shownTexts(), (QStringList{"$GPGGA,1*00", "$GPGGA,2*00"}));
  receiver.sendChunk("#SATV,3*00");
  receiver.sendChunk("$GPGGA,3*00");
  ASSERT_TRUE(
      waitUntil([&] { return controller->receivedLines().shownTexts().contains("$GPGGA,3*00"); }));
  // The satellite line was sent before the third position line, so it has gone through by now.
  // Three rows, two old and one new, mean that it was filtered on arrival too.
  EXPECT_EQ(controller->receivedLines().rowCount(), 3);
  controller->setGgaOnly(false);
  controller->setHideGga(false);
  // The switches filter the view and drop nothing, so the lines hidden before are back, the one
  // from before the switch included.
  const QStringList all = controller->receivedLines().shownTexts();
  for (const QString& line : stream) EXPECT_TRUE(all.contains(line)) << line.toStdString();
  // The index into the shown texts is also the row for shown(), as both follow the same filtered
  // order.
  const BluetoothMsg& error = controller->receivedLines().shown(all.indexOf(stream[2]));
  EXPECT_EQ(error.type, BluetoothMsgType::error);
}

TEST_F(KavoDebugControllerTest, notificationsThatAreNotUtf8OrOnlyBlanksAddNothing) {
  connectReceiver();
  QCoreApplication::processEvents();
  // Connecting may already have added lines, so the test counts from here and not from zero.
  const std::size_t before = controller->receivedLines().all().size();
  for (const QByteArray& value :
       {QByteArray("\xff\xfe\xc3"), QByteArray(" \r\n\t "), QByteArray("$GPGGA,ok*00")}) {
    // Sent from the peer directly, because the simulator's path carries QString and turns it into
    // UTF-8, which could not deliver the broken bytes. The valid line goes last, so once it has
    // arrived the two before it have been dealt with.
    bridge->peer.notify(emulator::receiverServiceUuid, emulator::receiverNotifyUuid, value);
  }
  ASSERT_TRUE(waitUntil([&] { return controller->receivedLines().all().size() > before; }));
  // Further turns of the loop give a late line from the first two values the chance to appear
  // before the exact count.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(controller->receivedLines().all().size(), before + 1);
  EXPECT_EQ(controller->receivedLines().all().back().text, "$GPGGA,ok*00");
}

TEST_F(KavoDebugControllerTest, devButtonsOutsideDevSendNothingAndRecordOnceEach) {
  setEnv("prod");
  receiver.setAnswer("GETVER", Answer::replies, {"OV,VER,SN1,1,1,KAVO100"});
  connectReceiver();
  QCoreApplication::processEvents();
  const qsizetype before = script->writes.size();
  controller->press(KavoDebugCommand::setNtrip);
  controller->press(KavoDebugCommand::upgrade);
  // Checked without waiting, so a refused press has to record its error before press() returns:
  // two presses, two records.
  EXPECT_EQ(records(), 2);
  QSignalSpy version(controller.get(), &KavoDebugController::versionShown);
  // The version command works outside dev as well. Waiting for its answer also gives a wrongly
  // sent command time to reach the writes inspected below.
  controller->press(KavoDebugCommand::version);
  ASSERT_TRUE(waitUntil([&] { return version.count() == 1; }));
  for (qsizetype i = before; i < qsizetype(script->writes.size()); ++i) {
    const QString text = QString::fromUtf8(script->writes[i].bytes);
    // The comma matters: a query such as MNTRIPMES contains NTRIP but not NTRIP followed by a
    // comma, so it would not be mistaken for the account command.
    EXPECT_FALSE(text.contains("NTRIP,") || text.contains("UPGRADE")) << text.toStdString();
  }
}

TEST_F(KavoDebugControllerTest, setNtripInDevSendsTheAccountAndShowsItsPasswordMasked) {
  setEnv("dev");
  connectReceiver();
  controller->press(KavoDebugCommand::setNtrip);
  ASSERT_TRUE(waitUntil([&] { return !receiver.writtenNamed("NTRIP").isEmpty(); }));
  // The wire must carry the account in full, ending at the star before the checksum, while the
  // sent box shows the same fields with the password as three stars.
  const QString wire = receiver.writtenNamed("NTRIP").front();
  EXPECT_TRUE(wire.startsWith("$OV,NTRIP,127.0.0.1,8002,RTCM32_GGB,mbtrwk739158,a9c07e3*"))
      << wire.toStdString();
  const QString shown = controller->sentLines().shownTexts().join('\n');
  EXPECT_TRUE(shown.contains("NTRIP,127.0.0.1,8002,RTCM32_GGB,mbtrwk739158,***"))
      << shown.toStdString();
  EXPECT_FALSE(shown.contains("a9c07e3"));
  EXPECT_EQ(records(), 0);
}

// Every console line while the account goes out and the receiver reads it back.
QStringList consoleLines;

TEST_F(KavoDebugControllerTest, noConsoleLineOrBoxHoldsTheCasterOrApnPassword) {
  setEnv("dev");
  consoleLines.clear();
  // A message handler is a plain function pointer, so the lambda cannot capture and collects into
  // the list at namespace scope. The former handler is kept to be put back.
  const QtMessageHandler before = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { consoleLines << text; });
  // The read-back reply contains the password too, so masking is tested on received lines as well
  // as on sent ones.
  receiver.setAnswer("MNTRIPMES", Answer::replies,
                     {"OV,NTRIPMES,0,127.0.0.1,8002,RTCM32_GGB,mbtrwk739158,a9c07e3"});
  connectReceiver();
  controller->press(KavoDebugCommand::setNtrip);
  controller->press(KavoDebugCommand::getNtrip);
  receiver.sendChunk(ReceiverSimulator::sentence("OV,APN,1,cmnet,apn-user,apn-pw-77"));
  // The result is kept instead of asserted here, because a failing ASSERT would leave the test
  // before the former message handler is restored.
  const bool read = waitUntil([&] {
    return controller->receivedLines().shownTexts().join('|').contains("NTRIPMES") &&
           controller->receivedLines().shownTexts().join('|').contains("OV,APN");
  });
  qInstallMessageHandler(before);
  ASSERT_TRUE(read) << controller->receivedLines().shownTexts().join('|').toStdString();
  const QString boxes = controller->receivedLines().shownTexts().join('\n') + '\n' +
                        controller->sentLines().shownTexts().join('\n');
  // The stars show that the lines were masked and not simply left out, which would also satisfy
  // the checks below.
  EXPECT_TRUE(boxes.contains("***"));
  for (const char* secret : {"a9c07e3", "apn-pw-77"}) {
    EXPECT_FALSE(boxes.contains(secret)) << secret;
    for (const QString& line : consoleLines) {
      EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
  }
  EXPECT_TRUE(receiver.writtenNamed("NTRIP").front().contains(",a9c07e3*"));
}

TEST_F(KavoDebugControllerTest, aChangedTestAccountComesFromTheSecureStore) {
  setEnv("dev");
  // Stored before the controller exists, so the account is in place whenever the controller loads
  // it.
  ASSERT_TRUE(await(NtripTestAccount::save(*store, {"servicer", "s3cret-ntrip"})));
  EXPECT_EQ(secrets.at(NtripTestAccount::passwordKey), "s3cret-ntrip");
  connectReceiver();
  EXPECT_EQ(controller->ntripAccount().user, "servicer");
  controller->press(KavoDebugCommand::setNtrip);
  ASSERT_TRUE(waitUntil([&] { return !receiver.writtenNamed("NTRIP").isEmpty(); }));
  EXPECT_TRUE(receiver.writtenNamed("NTRIP").front().contains(",servicer,s3cret-ntrip*"));
  QFile prefs(folders.path("prefs.ini"));
  if (prefs.open(QIODevice::ReadOnly)) {
    EXPECT_FALSE(prefs.readAll().contains("s3cret"));
  }

  // Set back to the delivered account, the store holds nothing.
  ASSERT_TRUE(await(NtripTestAccount::save(*store, {})));
  EXPECT_TRUE(secrets.empty());
  // An empty store loads as the default account, which is why saving the default can remove the
  // entries and still read back the same.
  EXPECT_EQ(await(NtripTestAccount::load(*store)), NtripTestAccount{});
}

TEST_F(KavoDebugControllerTest, anUnansweredVersionShowsNothingAndRecordsOnce) {
  receiver.setAnswer("GETVER", Answer::silent);
  // Built by hand instead of through connectReceiver(), which would use the default timeout. The
  // connection still has to succeed so that the silence is the command's alone.
  make(200ms);
  controller->chooseDevice(bleDevice("KAVO100_0042", 1));
  ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }));
  QSignalSpy version(controller.get(), &KavoDebugController::versionShown);
  controller->press(KavoDebugCommand::version);
  ASSERT_TRUE(waitUntil([&] { return records() == 1; }));
  // One more turn, so that a second record or a late signal would be seen by the two checks.
  QCoreApplication::processEvents();
  EXPECT_EQ(version.count(), 0);
  EXPECT_EQ(records(), 1);
}

TEST_F(KavoDebugControllerTest, withoutADevicePressesDoNothing) {
  // In dev the account command is permitted, so the missing device is the one reason left for
  // nothing to be sent or recorded.
  setEnv("dev");
  make();
  controller->press(KavoDebugCommand::version);
  controller->press(KavoDebugCommand::setNtrip);
  controller->press(99);
  QCoreApplication::processEvents();
  EXPECT_EQ(linksMade, 0);
  EXPECT_TRUE(controller->sentLines().all().empty());
  EXPECT_EQ(records(), 0);
}

TEST_F(KavoDebugControllerTest, aFailedConnectionKeepsTheNameAndAllowsNoSecondAttempt) {
  script->connect = ConnectOutcome::noAdapter;
  make();
  controller->chooseDevice(bleDevice("KAVO100_0042", 1));
  ASSERT_TRUE(waitUntil([&] { return !toasts.shown.isEmpty(); }));
  EXPECT_EQ(toasts.shown, QStringList{"连接失败！"});
  EXPECT_EQ(controller->deviceName(), "KAVO100_0042");
  // Both name and number differ from the first pick. One link, one connect call and the old name
  // together show that the second pick was ignored after the failure.
  controller->chooseDevice(bleDevice("KAVO100_0043", 2));
  QCoreApplication::processEvents();
  EXPECT_EQ(linksMade, 1);
  EXPECT_EQ(script->connectCalls, 1);
  EXPECT_EQ(controller->deviceName(), "KAVO100_0042");
}

TEST_F(KavoDebugControllerTest, leavingDuringTheAttemptEndsTheLinkAndUnbindsTheHelper) {
  script->connect = ConnectOutcome::hold;
  make();
  controller->chooseDevice(bleDevice("KAVO100_0042", 1));
  ASSERT_TRUE(waitUntil([&] { return script->connectCalls == 1; }));
  // Kept only to compare addresses: after the page is left the helper must hand out a different
  // proxy, not the one bound to this link.
  kavo::RtkProxy* before = &kavo::RtkHelper::instance().rtkProxy();
  controller.reset();
  ASSERT_TRUE(waitUntil([&] { return kavo::RtkHelper::instance().connection() == nullptr; }));
  EXPECT_NE(&kavo::RtkHelper::instance().rtkProxy(), before);
  // A result of the abandoned attempt would come through the event loop, so it is run a few times
  // before checking that no toast appeared.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(toasts.shown.isEmpty());
}

TEST_F(KavoDebugControllerTest, leavingAConnectedPageDisconnectsTheReceiver) {
  connectReceiver();
  ASSERT_TRUE(
      waitUntil([&] { return bridge->peer.connectionState() == GattConnectionState::connected; }));
  FakeGattPeer* peer = &bridge->peer;
  // Leaving may destroy the peer or merely disconnect it. The QPointer becomes null on
  // destruction, and testing it first keeps the raw pointer from being read after that.
  QPointer<QObject> alive(peer);
  controller.reset();
  ASSERT_TRUE(waitUntil(
      [&] { return !alive || peer->connectionState() == GattConnectionState::disconnected; }));
  EXPECT_EQ(kavo::RtkHelper::instance().connection(), nullptr);
}

TEST_F(KavoDebugControllerTest, sourceNodesListTheFirstPresetsTableWithNullForRowsWithoutMount) {
  // The second row has no fields after STR, so it has no mount name. Rows are numbered from 1 and
  // keep their place, giving 2: null instead of being skipped.
  caster.setAnswer(emulator::TestCaster::framed("STR;MOUNT_A;id;RTCM 3.2\r\nSTR\r\n"));
  casterPort = caster.port();
  connectReceiver();
  QSignalSpy nodes(controller.get(), &KavoDebugController::sourceNodesShown);
  controller->press(KavoDebugCommand::mountPoints);
  ASSERT_TRUE(waitUntil([&] { return nodes.count() == 1; }, test::longWait));
  EXPECT_EQ(nodes.at(0).at(0).toStringList(), (QStringList{"1: MOUNT_A", "2: null"}));
  // A request at the local caster confirms that the table was fetched from there.
  ASSERT_FALSE(caster.requests().empty());
}

TEST_F(KavoDebugControllerTest, simulatorButtonsActOnTheRepositoryAndShowNothing) {
  make();
  controller->startSimulator();
  ASSERT_TRUE(waitUntil([&] { return kavo::RtkHelper::currentDevice() != nullptr; }));
  kavo::KavoDevice* simulated = kavo::RtkHelper::currentDevice();
  ASSERT_TRUE(
      waitUntil([&] { return simulated->connection() && simulated->connection()->isConnected(); }));
  controller->stopSimulator();
  // A simulated device without a connection and one whose connection is down both count as
  // stopped.
  ASSERT_TRUE(waitUntil(
      [&] { return !simulated->connection() || !simulated->connection()->isConnected(); }));
  EXPECT_TRUE(controller->sentLines().all().empty());
  EXPECT_TRUE(controller->receivedLines().all().empty());
}

}  // namespace
}  // namespace veyrun::test
