/*
 * Exercises HomeDesktopController with a fake viewer library, a relay run as a real child process
 * and a fake subscriber. In internet mode a preview start subscribes with the serial and its
 * model; in link mode it launches the relay, connects to it and passes the frames it serves to the
 * viewer. Tests steer the fake relay through environment variables and a frames file, then check
 * the viewer's recorded calls, the relay's record file, the status text and the snackbar.
 * Processes, sockets and the window end asynchronously and are awaited, while rate ticks come only
 * when a test advances the timers.
 */
#include "ui/home/HomeDesktopController.h"

#include <gtest/gtest.h>

#include <mutex>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "app/WindowCloseGuard.h"
#include "generated/ravlo/FakeViewer.h"
#include "support/TestTimeout.h"
#include "ui/home/HomeDesktopFixture.h"
#include "ui/home/PreviewSubscriber.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using testing::FakeViewer;

class FakeSubscriber final : public PreviewSubscriber {
 public:
  void init() override { ++inits; }
  QCoro::Task<Result<void, PreviewSubscribeError>> subscribe(QString sn,
                                                             QString modelName) override {
    // Recorded before the refusal is decided, so a refused attempt still shows in the list.
    subscriptions.append(sn + ' ' + modelName);
    if (refuse) co_return failure(PreviewSubscribeError::failed, QStringLiteral("refused"));
    co_return Result<void, PreviewSubscribeError>{};
  }
  void unsubscribe() override {
    ++unsubscribes;
    // Lets a test look at the controller's state at the very moment of the unsubscribe; it may be
    // left empty.
    if (onUnsubscribe) onUnsubscribe();
  }

  int inits = 0;
  int unsubscribes = 0;
  bool refuse = false;
  QStringList subscriptions;
  std::function<void()> onUnsubscribe;
};

// The fake relay's steering lives in the environment our relay child inherits.
class FakeRelayEnvironment {
 public:
  // A child process receives its environment when it is launched, so this object must exist before
  // the preview starts.
  FakeRelayEnvironment(const QString& mode, const QString& record, const QString& frames) {
    qputenv("FAKE_RELAY_MODE", mode.toUtf8());
    qputenv("FAKE_RELAY_RECORD", record.toUtf8());
    qputenv("FAKE_RELAY_FRAMES", frames.toUtf8());
  }
  // Removes the variables so that they do not reach relays started by later tests.
  ~FakeRelayEnvironment() {
    qunsetenv("FAKE_RELAY_MODE");
    qunsetenv("FAKE_RELAY_RECORD");
    qunsetenv("FAKE_RELAY_FRAMES");
  }
};

// Collects every log line while it lives; the viewer's threads may log too.
class LogCapture {
 public:
  // The list is shared by all captures, so it is emptied here, and only one capture should be
  // alive at a time.
  LogCapture() {
    const std::lock_guard lock(mutex());
    all().clear();
    previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
          // Qt calls the handler on whichever thread logs, hence the lock around each append.
          // Captured lines are not passed on to the previous handler.
          const std::lock_guard lock(mutex());
          all().append(text);
        });
  }
  ~LogCapture() { qInstallMessageHandler(previous); }
  // Returns a copy made under the lock, so callers can go through it while other threads keep
  // logging.
  static QStringList lines() {
    const std::lock_guard lock(mutex());
    return all();
  }

 private:
  static QStringList& all() {
    // The list and the mutex are static because the handler is a plain function pointer with no
    // object to reach them through.
    static QStringList collected;
    return collected;
  }
  static std::mutex& mutex() {
    static std::mutex instance;
    return instance;
  }
  QtMessageHandler previous = nullptr;
};

class HomeDesktopControllerTest : public test::HomeDesktopFixture {
 protected:
  // The fixture and `fake` are given the same library path, so scripted states and recorded calls
  // belong to the viewer that the engine loads.
  HomeDesktopControllerTest() : HomeDesktopFixture(FAKE_RAVLO_UI_PATH), fake(FAKE_RAVLO_UI_PATH) {
    EXPECT_TRUE(engine.init());
  }
  ~HomeDesktopControllerTest() override {
    // Let an open window end, so its waiting task completes before the world goes away.
    window.closePreviewWindow();
    EXPECT_TRUE(test::waitUntil([&] { return !window.windowOpened(); }));
  }

  // Builds the controller on first use. Anything its start-up should see, such as scripted viewer
  // states or another `relayProgram`, must be set before the first call; later changes to
  // `relayProgram` have no effect.
  HomeDesktopController& controller() {
    if (!home) {
      HomeDesktopDeps deps = homeDeps(subscriber, {.relayProgram = relayProgram,
                                                   .relayWorkingFolder = dir.path(),
                                                   .lasFolder = dir.filePath("las")});
      // Real-time delays, kept short so that the reconnect test does not wait long.
      deps.relayConnection = {.connectTimeout = 1000ms, .reconnectDelay = 100ms};
      deps.closeGuard = &guard;
      home = startedHome(std::move(deps));
    }
    return *home;
  }

  // Prepares the next relay launch and must come before the preview starts. The frames file is
  // written even when it is empty, so the relay always has a path to read.
  void useRelay(const QString& mode, const QByteArray& frames = {}) {
    QFile file(dir.filePath("frames.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(frames);
    file.close();
    // emplace() destroys the old environment before it builds the new one. The opposite order
    // would unset the variables that had just been set, which matters to tests that call this
    // twice.
    relayEnvironment.emplace(mode, recordPath(), file.fileName());
  }
  QString recordPath() const { return dir.filePath("relay-record.txt"); }
  // Gives an empty list while the record file does not exist, so callers can poll it until the
  // relay has written.
  QStringList relayRecord() const {
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  // Returns when the start has finished, which can be well before the relay has a connection. The
  // code is a distinctive text that tests can search for in the log.
  void startLink() {
    controller().switchConnectMode(ConnectMode::link);
    controller().setCodeText("s3cr3t-code");
    test::await(controller().runStartPreview());
  }
  // The calls of the four pushes, in order.
  QStringList pushes() const {
    QStringList found;
    for (const QString& line : fake.calls()) {
      // Each recorded line begins with a field of its own before the call. It is cut off here,
      // which leaves for example "apiPushPoseData 40 7".
      if (line.contains(" apiPush")) found.append(line.section(' ', 1));
    }
    return found;
  }

  FakeViewer fake;
  FakeSubscriber subscriber;
  WindowCloseGuard guard;
  QString relayProgram = FAKE_STREAMHOP_PATH;
  std::optional<FakeRelayEnvironment> relayEnvironment;
  std::unique_ptr<HomeDesktopController> home;
};

TEST_F(HomeDesktopControllerTest, StartsWithTheConsolesDefaults) {
  // Scripted before the first controller() call, so that start-up meets these values. In the
  // viewer's numbering 0 goes with follow mode and with three dimensions.
  fake.script("roamingMode", 0);
  fake.script("dimension", 0);
  fake.script("lasState", 1);
  EXPECT_EQ(controller().connectMode(), ConnectMode::internet);
  EXPECT_TRUE(controller().followMode());
  EXPECT_EQ(controller().viewDimension(), ViewDimension::threeDimensional);
  EXPECT_EQ(controller().pointSize(), 3.0);
  EXPECT_EQ(controller().serialText(), "QUILLON240012345");
  EXPECT_EQ(controller().codeText(), "");
  EXPECT_EQ(controller().lasFolder(), dir.filePath("las"));
  EXPECT_EQ(controller().bytesReceived(), 0);
  EXPECT_EQ(subscriber.inits, 1);
  // The first close sequence at start ends a recording the viewer had running.
  EXPECT_FALSE(controller().lasRecording());
  // Exactly one stop call, made at start-up, since this test never switches recording on or off.
  EXPECT_EQ(fake.callsOf("apiStopSaveLasData").size(), 1);
}

TEST_F(HomeDesktopControllerTest, ViewSettingsGoToTheViewer) {
  // Three dimensions is already the default, yet setting it again still reaches the viewer.
  controller().setViewDimension(ViewDimension::threeDimensional);
  // A toggle: follow mode goes from on to off, which the viewer receives as roaming mode 1.
  controller().switchFollowMode();
  controller().setPointSize(4.5);
  EXPECT_EQ(controller().viewDimension(), ViewDimension::threeDimensional);
  EXPECT_FALSE(controller().followMode());
  EXPECT_EQ(controller().pointSize(), 4.5);
  EXPECT_EQ(fake.callsOf("apiSetDimension"), QStringList{"apiSetDimension 0"});
  EXPECT_EQ(fake.callsOf("apiSetRoamingMode"), QStringList{"apiSetRoamingMode 1"});
  EXPECT_EQ(fake.callsOf("apiSetPointSize"), QStringList{"apiSetPointSize 4.5"});
}

TEST_F(HomeDesktopControllerTest, InternetSubscribesTheSerialsModelAndOpensTheWindow) {
  test::await(controller().runStartPreview());
  // The model name is derived from the serial: QUILLON240012345 is subscribed as "quillon".
  EXPECT_EQ(subscriber.subscriptions, QStringList{"QUILLON240012345 quillon"});
  EXPECT_TRUE(controller().windowOpened());
  EXPECT_TRUE(snackbar.shown.isEmpty());
}

// With `refuse` false the subscriber would accept, so that row's failure comes from the serial
// alone.
struct InternetFailureRow {
  const char* name;
  QString serial;
  bool refuse;
};

class HomeInternetFailureTest : public HomeDesktopControllerTest,
                                public ::testing::WithParamInterface<InternetFailureRow> {};

TEST_P(HomeInternetFailureTest, ShowsNetworkErrorAndOpensNothing) {
  subscriber.refuse = GetParam().refuse;
  controller().setSerialText(GetParam().serial);
  test::await(controller().runStartPreview());
  EXPECT_EQ(snackbar.shown, QStringList{"错误|网络异常"});
  EXPECT_FALSE(controller().windowOpened());
  // No call at all, rather than a window that was opened and closed again.
  EXPECT_TRUE(fake.callsOf("apiOpenWindow").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, HomeInternetFailureTest,
                         ::testing::Values(InternetFailureRow{"brokerRefuses", "QUILLON1", true},
                                           InternetFailureRow{"unknownModel", "ZZZ123", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// `field` is the part of the error text that tells the user which input was refused.
struct LinkTextRow {
  const char* name;
  ConnectMode mode;
  QString serial;
  QString code;
  QString field;
};

class HomeBadTextTest : public HomeDesktopControllerTest,
                        public ::testing::WithParamInterface<LinkTextRow> {};

TEST_P(HomeBadTextTest, IsRefusedBeforeAnyTopicOrRelay) {
  // A relay that started in spite of the refusal would write its record file, which is checked
  // below.
  useRelay("silent");
  controller().switchConnectMode(GetParam().mode);
  controller().setSerialText(GetParam().serial);
  controller().setCodeText(GetParam().code);
  test::await(controller().runStartPreview());
  ASSERT_EQ(snackbar.shown.size(), 1);
  EXPECT_TRUE(snackbar.shown[0].startsWith("错误|"));
  EXPECT_TRUE(snackbar.shown[0].contains(GetParam().field)) << snackbar.shown[0].toStdString();
  EXPECT_TRUE(subscriber.subscriptions.isEmpty());
  EXPECT_FALSE(controller().isRelayRunning());
  EXPECT_FALSE(QFile::exists(recordPath()));
  EXPECT_FALSE(controller().windowOpened());
}

// Covers the serial in both modes and the code in link mode. The NUL is appended as a QChar
// because a QString built from a plain literal ends at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Rows, HomeBadTextTest,
    ::testing::Values(
        LinkTextRow{"internetSlash", ConnectMode::internet, "QUILLON1/2", "", "serial number"},
        LinkTextRow{"internetPlus", ConnectMode::internet, "QUILLON+", "", "serial number"},
        LinkTextRow{"internetHash", ConnectMode::internet, "#", "", "serial number"},
        LinkTextRow{"internetNul", ConnectMode::internet, QString("QUILLON1") + QChar(u'\0'), "",
                    "serial number"},
        LinkTextRow{"linkSerial", ConnectMode::link, "QUILLON/1", "code", "serial number"},
        LinkTextRow{"linkCodeHash", ConnectMode::link, "QUILLON1", "ab#c", "link code"},
        LinkTextRow{"linkCodeNul", ConnectMode::link, "QUILLON1", QString("a") + QChar(u'\0'),
                    "link code"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeDesktopControllerTest, LinkFeedsTheRelaysBytesToTheViewerAndCountsThem) {
  const QByteArray json = R"({"method":"OnMappingStatus","params":{}})";
  // Four frames of different kinds. Kinds 0, 2 and 3 end as viewer pushes; kind 4 carries JSON and
  // goes to the message stream, so three pushes and one message are expected.
  const QByteArray stream = payloads::relayFrame(0, QByteArray(24, '\x03')) +
                            payloads::relayFrame(2, QByteArray(40, '\x07')) +
                            payloads::relayFrame(4, json) +
                            payloads::relayFrame(3, QByteArray(70, '\x05'));
  useRelay("serve", stream);
  QStringList messages;
  // Kept in a variable so that it lasts for the whole test.
  const Subscription listening =
      engine.msgStream().listen([&](const QString& text) { messages.append(text); });
  startLink();
  ASSERT_TRUE(controller().windowOpened());
  // The counter covers the raw stream with its framing, so it reaches stream.size() and not just
  // the sum of the payloads.
  ASSERT_TRUE(test::waitUntil([&] { return controller().bytesReceived() == stream.size(); },
                              test::longWait));
  ASSERT_TRUE(test::waitUntil([&] { return pushes().size() == 3; }));
  // Each entry shows the payload's size and the byte it is filled with: 24 bytes of 3, 40 of 7 and
  // 70 of 5.
  EXPECT_EQ(pushes(), (QStringList{"apiPushCloudData 24 3", "apiPushPoseData 40 7",
                                   "apiPushComposeData 70 5"}));
  ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{QString::fromUtf8(json)});

  // The rate is what arrived since the previous tick. The first tick reports the whole stream and
  // the second, with nothing new, reports 0.
  timers.advance(1s);
  EXPECT_EQ(controller().bytesPerSecond(), stream.size());
  timers.advance(1s);
  EXPECT_EQ(controller().bytesPerSecond(), 0);
}

// The relay's link drops in the middle of a frame and the console connects again: the new
// stream starts afresh, so the cut frame reaches nothing and every frame of the new one does.
TEST_F(HomeDesktopControllerTest, AStreamCutMidFrameLeavesNoDamagedFrameAfterTheReconnect) {
  const QByteArray stream = payloads::relayFrame(0, QByteArray(24, '\x03')) +
                            payloads::relayFrame(2, QByteArray(40, '\x07')) +
                            payloads::relayFrame(3, QByteArray(70, '\x05'));
  // The first frame passes whole and the cut falls 20 bytes into the second, whose payload alone
  // is 40 bytes.
  const qsizetype cut = payloads::relayFrame(0, QByteArray(24, '\x03')).size() + 20;
  qputenv("FAKE_RELAY_CUT", QByteArray::number(cut));
  // FakeRelayEnvironment does not handle this variable, so it is removed here, also when an
  // assertion ends the test early.
  const auto unset = qScopeGuard([] { qunsetenv("FAKE_RELAY_CUT"); });
  useRelay("cut", stream);
  startLink();
  ASSERT_TRUE(controller().windowOpened());
  // The total runs on across the reconnect: the bytes before the cut plus one full stream.
  ASSERT_TRUE(test::waitUntil([&] { return controller().bytesReceived() == cut + stream.size(); },
                              test::longWait))
      << controller().bytesReceived();
  // Waits for at least four pushes, so that a surplus one shows up in the comparison below and not
  // as a timeout.
  ASSERT_TRUE(test::waitUntil([&] { return pushes().size() >= 4; }));
  // The cloud frame appears twice because it was complete before the cut and is served again. The
  // pose frame appears once, since its first part was thrown away.
  EXPECT_EQ(pushes(), (QStringList{"apiPushCloudData 24 3", "apiPushCloudData 24 3",
                                   "apiPushPoseData 40 7", "apiPushComposeData 70 5"}));
}

TEST_F(HomeDesktopControllerTest, TheLinkCodeTravelsOnlyInTheEnvironment) {
  useRelay("silent");
  startLink();
  ASSERT_TRUE(test::waitUntil([&] { return relayRecord().size() >= 5; }));
  // The relay records its arguments, its secret and its working folder; the code must be in the
  // secret line and in no argument. The folder is compared in canonical form because a process
  // sees its working folder with symbolic links resolved.
  EXPECT_EQ(relayRecord(),
            (QStringList{"arg -sn=QUILLON240012345", "arg -protocol_connection_type=tcp",
                         "arg -protocol_local_port=0", "secret s3cr3t-code",
                         "cwd " + QDir(dir.path()).canonicalPath()}));
}

TEST_F(HomeDesktopControllerTest, EchoesTheRelaysOutputWithoutTheCode) {
  // Installed before the relay starts, so that its first lines are caught as well.
  const LogCapture log;
  useRelay("silent");
  startLink();
  // A byte that is not valid UTF-8 becomes the replacement character, and the rest of the line
  // survives.
  ASSERT_TRUE(
      test::waitUntil([&] { return LogCapture::lines().contains("relay: bad byte \uFFFD here"); }));
  // The relay's echo of the code is logged with asterisks in its place, so the line is kept while
  // the code is not.
  EXPECT_TRUE(LogCapture::lines().contains("relay: echoed secret=***"));
  for (const QString& line : LogCapture::lines())
    EXPECT_FALSE(line.contains("s3cr3t-code")) << line.toStdString();
}

TEST_F(HomeDesktopControllerTest, ClosingTheWindowEndsEverythingInOrder) {
  useRelay("serve");
  startLink();
  // The relay connection and the recording must both be live before the close, or the order
  // observed below would say little.
  ASSERT_TRUE(test::waitUntil([&] { return controller().hasRelayConnection(); }));
  controller().setPointCloudToLasFileEnable(true);
  ASSERT_TRUE(controller().lasRecording());

  QStringList steps;
  // Both hooks note the controller's state as they are called, which fixes the order of steps that
  // would look alike afterwards.
  subscriber.onUnsubscribe = [&] {
    steps.append(QStringLiteral("unsubscribe las=%1").arg(controller().lasRecording()));
  };
  onTop.onChange = [&](bool onTopNow) {
    steps.append(QStringLiteral("onTop=%1 opened=%2 connection=%3 relay=%4")
                     .arg(onTopNow)
                     .arg(controller().windowOpened())
                     .arg(controller().hasRelayConnection())
                     .arg(controller().isRelayRunning()));
  };
  window.closePreviewWindow();
  ASSERT_TRUE(test::waitUntil([&] { return !controller().windowOpened(); }));
  // Recording has already stopped when the subscription ends. The on-top state then drops with the
  // window closed but the connection and the relay still up, so those two are ended last.
  EXPECT_EQ(steps, (QStringList{"unsubscribe las=0", "onTop=0 opened=0 connection=1 relay=1"}));
  EXPECT_FALSE(controller().hasRelayConnection());
  // The connection is gone at once, but the process needs time to exit, so only this check waits.
  EXPECT_TRUE(test::waitUntil([&] { return !controller().isRelayRunning(); }));
  const QStringList las = fake.callsOf("apiStopSaveLasData");
  // One stop comes from start-up and at least one more from this close.
  EXPECT_GE(las.size(), 2);

  // The rate tick ends itself at its first tick after the close.
  timers.advance(1s);
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(HomeDesktopControllerTest, ARelayThatNeverPrintsAPortIsKilledWithTheWindow) {
  useRelay("silent");
  startLink();
  ASSERT_TRUE(controller().windowOpened());
  // The record shows that the process really ran, so the missing connection is not just a relay
  // that failed to start.
  ASSERT_TRUE(test::waitUntil([&] { return !relayRecord().isEmpty(); }));
  EXPECT_TRUE(controller().isRelayRunning());
  EXPECT_FALSE(controller().hasRelayConnection());
  // With no connection to drop, closing the window must still end the process.
  window.closePreviewWindow();
  EXPECT_TRUE(test::waitUntil([&] { return !controller().isRelayRunning(); }));
}

// A relay that ends by itself, with the message the user then reads.
struct RelayEndRow {
  const char* name;
  const char* mode;
  const char* message;
};

class HomeRelayEndTest : public HomeDesktopControllerTest,
                         public ::testing::WithParamInterface<RelayEndRow> {};

// One text serves as both the status and the single snackbar message, and it must not contain the
// link code.
TEST_P(HomeRelayEndTest, ClosesTheWindowAndShowsTheRelaysLastErrorLine) {
  const LogCapture log;
  useRelay(GetParam().mode);
  startLink();
  ASSERT_TRUE(test::waitUntil([&] { return !controller().isRelayRunning(); }, test::longWait));
  EXPECT_TRUE(test::waitUntil([&] { return !controller().windowOpened(); }));
  EXPECT_FALSE(controller().hasRelayConnection());
  // Unlike a close by the user, the window closing here leaves the status in place, so the reason
  // stays readable.
  EXPECT_EQ(controller().linkStatusText(), GetParam().message);
  EXPECT_EQ(snackbar.shown, QStringList{QString("错误|") + GetParam().message});
  for (const QString& line : LogCapture::lines())
    EXPECT_FALSE(line.contains("s3cr3t-code")) << line.toStdString();
  // The next start begins with a clean status.
  useRelay("silent");
  startLink();
  EXPECT_EQ(controller().linkStatusText(), HomeDesktopController::linkConnectingText);
}

// The first relay ends before it offers a port and the second while it is linked. The asterisks
// show that the code is masked in the user's message too.
INSTANTIATE_TEST_SUITE_P(
    Rows, HomeRelayEndTest,
    ::testing::Values(
        RelayEndRow{"beforeItsPortLine", "exit", "The relay ended: link refused for code ***"},
        RelayEndRow{"whileLinked", "drop", "The relay ended: the scanner closed the data channel"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeDesktopControllerTest, TheStatusFollowsTheLinkAndClearsWithTheWindow) {
  useRelay("serve");
  startLink();
  // The window is already open while the link is still being made, so the status begins at
  // "connecting" and changes later.
  EXPECT_EQ(controller().linkStatusText(), HomeDesktopController::linkConnectingText);
  ASSERT_TRUE(test::waitUntil(
      [&] { return controller().linkStatusText() == HomeDesktopController::linkUpText; }));
  window.closePreviewWindow();
  ASSERT_TRUE(test::waitUntil([&] { return !controller().windowOpened(); }));
  EXPECT_EQ(controller().linkStatusText(), "");
  // A close by the user is no error, so nothing is shown although the relay ends with the window.
  EXPECT_TRUE(snackbar.shown.isEmpty());
}

// What the relay the build puts beside the app says when it refuses the code before it links.
struct RefusedCodeRow {
  const char* name;
  const char* code;
  const char* message;
};

class HomeRefusedCodeTest : public HomeDesktopControllerTest,
                            public ::testing::WithParamInterface<RefusedCodeRow> {};

TEST_P(HomeRefusedCodeTest, TheAppsRelayRefusingTheCodeReachesTheUser) {
  // Must come before the first controller() call, which copies the path into the dependencies.
  relayProgram = VEYRUN_RELAY_COPY_PATH;
  controller().switchConnectMode(ConnectMode::link);
  controller().setCodeText(GetParam().code);
  test::await(controller().runStartPreview());
  ASSERT_TRUE(test::waitUntil([&] { return !controller().isRelayRunning(); }, test::longWait));
  EXPECT_TRUE(test::waitUntil([&] { return !controller().windowOpened(); }));
  EXPECT_EQ(controller().linkStatusText(), GetParam().message);
  EXPECT_EQ(snackbar.shown, QStringList{QString("错误|") + GetParam().message});
}

// "123" is one character below the minimum of four. The two rows use different output streams, so
// the message has to be picked up from either one.
INSTANTIATE_TEST_SUITE_P(
    Rows, HomeRefusedCodeTest,
    ::testing::Values(
        // On its error stream, followed by the usage text.
        RefusedCodeRow{"tooShort", "123",
                       "The relay ended: invalid value for STREAMHOP_SECRET: a link code has at "
                       "least 4 characters"},
        // On its output.
        RefusedCodeRow{"empty", "", "The relay ended: 启动参数缺失，sn和secret必须提供"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MissingRelayRow {
  const char* name;
  QString program;  // relative to the test folder, "" for a bare name
  bool createFile;
};

class HomeMissingRelayTest : public HomeDesktopControllerTest,
                             public ::testing::WithParamInterface<MissingRelayRow> {};

// However the program turns out to be unusable, the start ends with one error and without opening
// a window.
TEST_P(HomeMissingRelayTest, ShowsAnErrorAndOpensNothing) {
  if (GetParam().createFile) {
    QFile file(dir.filePath(GetParam().program));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // The file exists but lacks execute permission, so checking for existence alone would not be
    // enough.
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  }
  // The "/" row is used as it stands and names a folder; the other names are placed in the test
  // folder.
  relayProgram =
      GetParam().program.startsWith('/') ? GetParam().program : dir.filePath(GetParam().program);
  // "sh" is normally found through the search path, so this row shows that a bare name is not
  // looked up there.
  if (QString(GetParam().name) == "bareName") relayProgram = "sh";
  useRelay("silent");
  startLink();
  ASSERT_EQ(snackbar.shown.size(), 1);
  EXPECT_TRUE(snackbar.shown[0].startsWith("错误|"));
  EXPECT_FALSE(controller().windowOpened());
  EXPECT_FALSE(controller().isRelayRunning());
  EXPECT_TRUE(fake.callsOf("apiOpenWindow").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, HomeMissingRelayTest,
                         ::testing::Values(MissingRelayRow{"missing", "streamhop", false},
                                           MissingRelayRow{"notExecutable", "streamhop", true},
                                           MissingRelayRow{"bareName", "", false},
                                           MissingRelayRow{"folder", "/", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeDesktopControllerTest, OnlyAConfirmedExitKillsTheRelay) {
  useRelay("silent");
  startLink();
  ASSERT_TRUE(controller().isRelayRunning());
  emit guard.closeRequested();
  // Lets queued reactions to the signal run first, so that "still running" means more than "not
  // handled yet".
  QCoreApplication::processEvents();
  EXPECT_TRUE(controller().isRelayRunning());
  EXPECT_TRUE(controller().windowOpened());
  // Only this signal, sent when the exit is certain, ends the relay.
  emit guard.aboutToExit();
  EXPECT_TRUE(test::waitUntil([&] { return !controller().isRelayRunning(); }));
}

TEST_F(HomeDesktopControllerTest, ASecondLinkStartReplacesTheFirstRelay) {
  useRelay("serve");
  startLink();
  ASSERT_TRUE(test::waitUntil([&] { return controller().hasRelayConnection(); }));
  // With the first relay's record removed, a new one can only come from the second relay.
  QFile::remove(recordPath());
  test::await(controller().runStartPreview());
  ASSERT_TRUE(test::waitUntil([&] { return !relayRecord().isEmpty(); }));
  EXPECT_TRUE(controller().isRelayRunning());
  window.closePreviewWindow();
  // Closing the window must leave no relay running after the replacement.
  EXPECT_TRUE(test::waitUntil([&] { return !controller().isRelayRunning(); }));
}

TEST_F(HomeDesktopControllerTest, LasRecordingGoesToANewFileInTheFolder) {
  controller().setPointCloudToLasFileEnable(true);
  EXPECT_TRUE(controller().lasRecording());
  // The name is made from the fixture's fixed clock without zero padding: 7 March 2024, 09:05:02
  // and 41 milliseconds.
  const QString path = QDir(dir.filePath("las")).filePath("SLAM-2024-3-7-9-5-2-41.las");
  // The path is followed twice by its length. Characters equal bytes only for an ASCII path; the
  // non-ASCII test below counts UTF-8 bytes.
  EXPECT_EQ(fake.callsOf("apiStartSaveLasData"),
            QStringList{QStringLiteral("apiStartSaveLasData %1|%2|%2").arg(path).arg(path.size())});
  controller().setPointCloudToLasFileEnable(false);
  EXPECT_FALSE(controller().lasRecording());
}

TEST_F(HomeDesktopControllerTest, TurningOnWhileRecordingRestartsIntoANewFile) {
  controller().setPointCloudToLasFileEnable(true);
  // Makes the viewer report a running recording, which the second switch-on has to stop before it
  // starts a new one.
  fake.script("lasState", 1);
  // File names go down to the millisecond, so one step turns the ending 41 into 42. With an
  // unchanged clock both recordings would get the same name.
  clock.set(clock.now().addMSecs(1));
  controller().setPointCloudToLasFileEnable(true);
  QStringList las;
  for (const QString& line : fake.calls()) {
    // The call name is the second field of a recorded line.
    const QString call = line.section(' ', 1, 1);
    if (call == "apiStartSaveLasData" || call == "apiStopSaveLasData") las.append(call);
  }
  // The first stop is the close sequence at start.
  EXPECT_EQ(las, (QStringList{"apiStopSaveLasData", "apiStartSaveLasData", "apiStopSaveLasData",
                              "apiStartSaveLasData"}));
  const QStringList starts = fake.callsOf("apiStartSaveLasData");
  ASSERT_EQ(starts.size(), 2);
  EXPECT_NE(starts[0], starts[1]);
  EXPECT_TRUE(controller().lasRecording());
}

TEST_F(HomeDesktopControllerTest, AFolderThatCannotBeCreatedLeavesRecordingOff) {
  // A plain file where a parent folder is needed makes creation fail whatever rights the test runs
  // with.
  QFile blocker(dir.filePath("plain-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Setting the path succeeds because the folder is not created until recording is switched on.
  ASSERT_TRUE(controller().setLasSavePath(dir.filePath("plain-file/las")));
  controller().setPointCloudToLasFileEnable(true);
  EXPECT_FALSE(controller().lasRecording());
  EXPECT_TRUE(fake.callsOf("apiStartSaveLasData").isEmpty());
  ASSERT_EQ(snackbar.shown.size(), 1);
  EXPECT_TRUE(snackbar.shown[0].startsWith("错误|"));
  EXPECT_TRUE(snackbar.shown[0].contains("plain-file/las"));
}

TEST_F(HomeDesktopControllerTest, ANonAsciiFolderReachesTheViewerWhole) {
  ASSERT_TRUE(controller().setLasSavePath(dir.filePath("点云 记录")));
  controller().setPointCloudToLasFileEnable(true);
  ASSERT_TRUE(controller().lasRecording());
  const QString path = QDir(dir.filePath("点云 记录")).filePath("SLAM-2024-3-7-9-5-2-41.las");
  // Counted in UTF-8 bytes: the folder name has 5 characters but takes 13 bytes, three for each of
  // the four Chinese characters and one for the space.
  const auto bytes = path.toUtf8().size();
  EXPECT_EQ(fake.callsOf("apiStartSaveLasData"),
            QStringList{QStringLiteral("apiStartSaveLasData %1|%2|%2").arg(path).arg(bytes)});
}

TEST_F(HomeDesktopControllerTest, TheLasFolderCannotChangeWhileRecording) {
  // While the viewer reports a recording, the change is refused and the old folder stays; once it
  // reports none, the same call is accepted.
  fake.script("lasState", 1);
  EXPECT_FALSE(controller().setLasSavePath(dir.filePath("other")));
  EXPECT_EQ(controller().lasFolder(), dir.filePath("las"));
  fake.script("lasState", 0);
  EXPECT_TRUE(controller().setLasSavePath(dir.filePath("other")));
  EXPECT_EQ(controller().lasFolder(), dir.filePath("other"));
}

TEST_F(HomeDesktopControllerTest, OnCloseEndsTheSubscriptionAndTheRelay) {
  useRelay("serve");
  startLink();
  ASSERT_TRUE(test::waitUntil([&] { return controller().hasRelayConnection(); }));
  // Taken as a baseline because start-up and the preview start may have unsubscribed already;
  // onClose() must add exactly one.
  const int unsubscribes = subscriber.unsubscribes;
  controller().onClose();
  // The connection is dropped before onClose() returns, while the process is given time to exit.
  EXPECT_FALSE(controller().hasRelayConnection());
  EXPECT_EQ(subscriber.unsubscribes, unsubscribes + 1);
  EXPECT_TRUE(test::waitUntil([&] { return !controller().isRelayRunning(); }));
}

}  // namespace
}  // namespace veyrun
