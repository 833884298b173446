// The control-point controls on the scanner emulator of each generation, with the app's callback
// server and live-data hub handing the scanner's record-point callbacks to them.
#include "ui/slam/control_point/SlamRecordPointControls.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "ui/slam/control_point/ControlPointWorld.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::ScannerModel;
using test::ControlPointWorld;
using test::waitUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The emulator's address is fixed to loopback and the WebDAV settings stay at their defaults, so
// the firmware is what varies between tests.
ControlPointWorld::Options sorvikAt(qint64 firmware) {
  return {.model = ScannerModel::sorvik,
          .serial = QStringLiteral("SORVIK2204001"),
          .firmware = firmware,
          .address = QHostAddress(QStringLiteral("127.0.0.1")),
          .webDav = {}};
}

ControlPointWorld::Options pellarAt(qint64 firmware) {
  return {.model = ScannerModel::pellar,
          .serial = QStringLiteral("PELLAR220400089"),
          .firmware = firmware,
          .address = QHostAddress(QStringLiteral("127.0.0.1")),
          .webDav = {}};
}

// make() builds a world and opens the controls in it; tests then steer the emulator's state and
// read the toasts, the dialog layer and the emulator's request counts. The world's timers move
// only when a test advances them, while the requests run over real sockets and are waited for.
class ControlsTest : public ::testing::Test {
 protected:
  void make(ControlPointWorld::Options options) {
    world = std::make_unique<ControlPointWorld>(std::move(options));
    ASSERT_TRUE(world->started) << world->scanner.errorString().toStdString();
    ASSERT_TRUE(world->callbackReady);
    world->startJob();
    // The world owns the controls and this is a plain pointer to them, so it has to be fetched
    // again whenever make() builds a new world.
    controls = &world->open();
    // Firmware with the list gate asks for the list on opening, and waiting for that request keeps
    // it out of the test's own counting. Without the gate no such request comes, so the wait ends
    // at once.
    ASSERT_TRUE(waitUntil([&] {
      return world->requestsTo("/slam/get_record_point_list") >= 1 ||
             !controls->gates().recordPointList;
    }));
  }
  // The add dialog on screen, its name typed and confirmed.
  void addWithName(const QString& name, bool feature = false) {
    // A missing dialog ends the helper here, before the name is typed or confirmed.
    feature ? controls->addFeature() : controls->addGcp();
    ASSERT_NE(world->layer.dialog(), nullptr) << "no add dialog";
    controls->nameForm()->setName(name);
    world->layer.dialog()->confirm();
  }
  // After an answer the controls stay busy for 500 ms, ignore further adds and keep the overlay.
  // 600 ms takes the timers past that.
  void settle() { world->advance(600ms); }

  std::unique_ptr<ControlPointWorld> world;
  SlamRecordPointControls* controls = nullptr;
};

TEST_F(ControlsTest, aSorvikGcpNamedA1IsListedMarkedAndShownWithinOneRefresh) {
  make(sorvikAt(30021));
  // The scanner's answer will carry this number, and the viewer must be told to mark exactly it.
  world->scanner.state().markIndex = 12;
  ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); })) << "the status read turns it on";
  EXPECT_TRUE(controls->showStatic());
  EXPECT_TRUE(controls->showAddFeature());
  EXPECT_TRUE(controls->showPointList());
  EXPECT_FALSE(controls->showModeButton());
  // Opened before the point exists, so the row that turns up later shows that the open table
  // follows the refresh.
  RecordPointList* table = controls->points()->openTable();

  addWithName("A1");
  ASSERT_TRUE(waitUntil([&] { return world->requestsTo("/slam/record_point_with_name") == 1; }));
  EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "name"), "A1");
  // The kind of point travels as a number: 1 for a control point, 2 for a static one and 3 for a
  // feature.
  EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "type"), "1");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.contains("Succeed!"); }));
  EXPECT_THAT(world->marks(), ElementsAre("apiMarkCurrentPos 12"));
  EXPECT_EQ(world->listedNames(), QStringList{"A1"});
  EXPECT_EQ(world->layer.dialog(), nullptr) << "a recorded point closes its dialog";

  // The add itself does not have to fill the table; the next periodic read of the list does, and
  // two seconds are enough for one.
  world->advance(2s);
  ASSERT_TRUE(waitUntil([&] { return table->rowCount() == 1; }));
  EXPECT_EQ(table->data(table->index(0), RecordPointList::NameRole).toString(), "A1");
  EXPECT_EQ(table->data(table->index(0), RecordPointList::TypeRole).toString(), "control");
  EXPECT_EQ(controls->nameForm()->name(), "") << "the name is emptied after the answer";
}

// Without a `reply` the emulator answers by itself, and `markAsText` makes it send the mark as a
// text. `marks` is the number of marks the viewer must receive.
struct AnswerCase {
  std::string name;
  std::optional<emulator::ScriptedReply> reply;
  bool markAsText;
  QString toast;
  int marks;
};

// Success and marking are decided apart: a mark sent as a text still counts as a success but marks
// nothing, while a failed add marks nothing even when its answer holds an integer mark.
TEST_F(ControlsTest, onlyAStatusOfOneSucceedsAndOnlyAnIntegerMarkMarks) {
  // The envelope has its own status, where 0 means that the request was accepted. The result of
  // the add is the status inside `data`, where 1 is the success.
  const auto envelope = [](const QJsonObject& data) {
    return emulator::ScriptedReply::withEnvelope(
        {{"status", 0}, {"message", "success"}, {"data", data}});
  };
  const std::vector<AnswerCase> cases{
      {"integer mark", std::nullopt, false, "Succeed!", 1},
      {"mark as a text", std::nullopt, true, "Succeed!", 0},
      {"status 0", envelope({{"status", 0}, {"mark_idex", 3}}), false, "Operation failed!", 0},
      {"server error", emulator::ScriptedReply::withStatus(500), false, "Operation failed!", 0},
      {"dropped connection",
       emulator::ScriptedReply::doing(emulator::ScriptedReply::Action::closeWithoutAnswer), false,
       "Operation failed!", 0},
  };
  for (const AnswerCase& row : cases) {
    make(sorvikAt(30021));
    ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); })) << row.name;
    world->scanner.state().markIndex = 12;
    world->scanner.state().markIndexAsText = row.markAsText;
    if (row.reply) {
      // The table is const, so a copy is made sticky; it then answers a repeated request in the
      // same way.
      auto reply = *row.reply;
      reply.sticky = true;
      world->scanner.script().add("/slam/record_point_with_name", reply);
    }
    addWithName("P");
    ASSERT_TRUE(waitUntil([&] { return !world->toasts.shown.isEmpty(); }, test::longWait))
        << row.name;
    EXPECT_EQ(world->toasts.shown, QStringList{row.toast}) << row.name;
    EXPECT_EQ(world->marks().size(), row.marks) << row.name;
    EXPECT_EQ(world->layer.dialog(), nullptr) << row.name << ": the dialog closes either way";
    // After the hold time both the overlay and the busy flag must be gone, also when the add
    // failed or its connection dropped; otherwise later adds would stay blocked.
    settle();
    EXPECT_FALSE(world->toastService.busy()) << row.name;
    EXPECT_FALSE(controls->isRequesting()) << row.name;
  }
}

struct NameCase {
  std::string label;
  QString name;
  bool accepted;
};

// The rule is tested at its edge: 30 letters pass and 31 do not. An empty name is accepted and
// sent as it is, although the error text speaks of 1-30 characters.
TEST_F(ControlsTest, theAddDialogTakesOnlyRuleNamesAndStaysOpenOtherwise) {
  const std::vector<NameCase> cases{
      {"empty", "", true},
      {"letters digits hyphen underscore", "A-1_b", true},
      {"thirty letters", QString(30, u'a'), true},
      {"blank", "A 1", false},
      {"chinese", QStringLiteral("点1"), false},
      {"thirty-one letters", QString(31, u'a'), false},
  };
  make(sorvikAt(30021));
  ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); }));
  // One world serves all rows, so the emulator's count keeps growing: it rises by one per accepted
  // name and stands still for a refused one.
  int sent = 0;
  for (const NameCase& row : cases) {
    addWithName(row.name);
    if (row.accepted) {
      ++sent;
      ASSERT_TRUE(waitUntil([&] {
        return world->requestsTo("/slam/record_point_with_name") == sent;
      })) << row.label;
      EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "name"), row.name) << row.label;
      ASSERT_TRUE(waitUntil([&] { return world->layer.dialog() == nullptr; })) << row.label;
      EXPECT_TRUE(controls->nameForm()->errorText().isEmpty()) << row.label;
      // Without this the next row's add would fall into the busy time after the answer and be
      // ignored.
      settle();
    } else {
      // The condition is false by design, so this simply runs the event loop for 100 ms and gives
      // a wrongly sent request time to arrive before it is counted.
      waitUntil([] { return false; }, 100ms);
      EXPECT_EQ(world->requestsTo("/slam/record_point_with_name"), sent) << row.label;
      ASSERT_NE(world->layer.dialog(), nullptr) << row.label << ": the dialog stays open";
      EXPECT_EQ(controls->nameForm()->errorText(),
                "Please enter a combination of 1-30 letters/numbers/underscores")
          << row.label;
      // A refused name leaves the dialog open, so the test has to close it, and the name has to be
      // emptied, before the next row opens its own.
      world->layer.dialog()->cancel();
      world->advance(300ms);
      EXPECT_EQ(controls->nameForm()->name(), "") << row.label << ": emptied after the cancel";
    }
  }
}

TEST_F(ControlsTest, namesAndIndicesReachTheScannerDecodedAsSent) {
  make(sorvikAt(30021));
  ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); }));
  addWithName("a-b_c", true);
  ASSERT_TRUE(waitUntil([&] { return world->requestsTo("/slam/record_point_with_name") == 1; }));
  EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "type"), "3");
  EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "name"), "a-b_c");
  // The list's rows and the scanner's list agree on what was sent.
  EXPECT_EQ(world->listedNames(), QStringList{"a-b_c"});
}

// `feature` chooses the add button, and `panel` tells whether the dialog must hold the capture
// panel.
struct ShotCase {
  std::string name;
  qint64 firmware;
  bool feature;
  bool panel;
};

// The panel needs both a feature and firmware whose test shot gate is open. Sorvik 30015 has the
// list and adding by name but not that gate, so its feature dialog shows just the name field.
TEST_F(ControlsTest, onlyAFeatureDialogPastTheTestShotGateHoldsTheCapturePanel) {
  const std::vector<ShotCase> cases{
      {"feature at 30021", 30021, true, true},
      {"gcp at 30021", 30021, false, false},
      {"feature at 30015", 30015, true, false},
  };
  for (const ShotCase& row : cases) {
    make(sorvikAt(row.firmware));
    ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); })) << row.name;
    row.feature ? controls->addFeature() : controls->addGcp();
    ASSERT_NE(world->layer.dialog(), nullptr) << row.name;
    EXPECT_EQ(world->layer.dialog()->title(), row.feature ? "Add Feature" : "Add GCP") << row.name;
    EXPECT_EQ(controls->nameForm()->capture() != nullptr, row.panel) << row.name;
    // This holds in each row: where there is no panel, both sides are null.
    EXPECT_EQ(controls->nameForm()->capture(), controls->featureCapture()) << row.name;
    EXPECT_TRUE(controls->nameForm()->hasNameField()) << row.name;
  }
}

// Sorvik 30012 opens just the gate for adding with a name. The add then goes to the model's own
// path, which carries the name but needs no later rename, and the shared path stays untouched.
TEST_F(ControlsTest, aScannerWithoutTheListRecordsByNameOnly) {
  make(sorvikAt(30012));
  ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); }));
  EXPECT_FALSE(controls->showStatic());
  EXPECT_FALSE(controls->showAddFeature());
  EXPECT_FALSE(controls->showPointList());
  addWithName("B_2");
  ASSERT_TRUE(waitUntil([&] { return world->requestsTo("/sorvik/record_point") == 1; }));
  EXPECT_EQ(world->lastQuery("/sorvik/record_point", "name"), "B_2");
  EXPECT_EQ(world->requestsTo("/slam/record_point_with_name"), 0);
}

// The dialog still opens and can be confirmed; the connection is checked when the add starts. The
// user is told, and no request leaves.
TEST_F(ControlsTest, whileNotConnectedAddsAreRefusedWithoutARequest) {
  make(sorvikAt(30021));
  ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); }));
  world->device->setConnectState(SlamConnectErrorState::disconnected);
  addWithName("A1");
  ASSERT_TRUE(waitUntil([&] { return !world->toasts.shown.isEmpty(); }, test::longWait));
  EXPECT_EQ(world->toasts.shown, QStringList{"Disconnected"});
  EXPECT_EQ(world->requestsTo("/slam/record_point_with_name"), 0);
}

// The busy flag outlives the answer by 500 ms, which catches a second tap. The ignored add shows
// no toast, and after the 500 ms the same call goes through.
TEST_F(ControlsTest, aSecondAddWithinHalfASecondOfTheAnswerIsIgnored) {
  make(sorvikAt(30021));
  ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); }));
  addWithName("A1");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 1; }, test::longWait));
  EXPECT_TRUE(controls->isRequesting());
  // Called directly, without a dialog, so the refusal comes from the add itself.
  test::await(controls->addRecordPointWithName(SlamRecordPointType::static_));
  EXPECT_EQ(world->requestsTo("/slam/record_point_with_name"), 1);
  EXPECT_EQ(world->toasts.shown.size(), 1) << "nothing is shown for the refused add";
  world->advance(500ms);
  test::await(controls->addRecordPointWithName(SlamRecordPointType::static_));
  EXPECT_EQ(world->requestsTo("/slam/record_point_with_name"), 2);
  EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "type"), "2");
}

// The poll ends only its own wait: an add still answering keeps the overlay.
TEST_F(ControlsTest, theStatusPollNeverClosesTheOverlayOfARunningAdd) {
  make(sorvikAt(30021));
  ASSERT_TRUE(waitUntil([&] { return controls->showAdd(); }));
  auto slow = emulator::ScriptedReply::withEnvelope(
      {{"status", 0}, {"message", "success"}, {"data", QJsonObject{{"status", 1}}}});
  // The delay keeps the add unanswered while the poll below starts and finishes.
  slow.delay = 1500ms;
  world->scanner.script().add("/slam/record_point_with_name", slow);
  addWithName("A1");
  ASSERT_TRUE(waitUntil([&] { return world->toastService.busy(); }));
  // Five seconds is the poll's interval, so this sets it off; the direct call after it makes sure
  // that at least one status read has ended before the overlay is checked.
  world->timers.advance(5s);
  test::await(controls->getRecordPointStatus());
  EXPECT_TRUE(world->toastService.busy()) << "the poll closed the add's overlay";
  // The one toast belongs to the add. Its arrival starts the last 500 ms of the overlay, which end
  // when the timers are advanced below.
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 1; }, test::longWait));
  EXPECT_TRUE(world->toastService.busy()) << "the overlay stays 500 ms after the answer";
  world->advance(500ms);
  EXPECT_FALSE(world->toastService.busy());
}

// With the cameras off, the count-down waits for the user's confirmation. With them on, it starts
// at once and no dialog is presented.
TEST_F(ControlsTest, staticStartsTheCountDownOrAsksWhenTheCameraIsOff) {
  make(sorvikAt(30021));
  ASSERT_TRUE(waitUntil([&] { return controls->showStatic(); }));
  world->advance(200ms);
  controls->startStatic();
  EXPECT_EQ(world->staticCountDowns, 0) << "the cameras are off";
  ASSERT_NE(world->layer.dialog(), nullptr);
  EXPECT_EQ(world->layer.current.type, DialogType::recordPointStaticNoCamera);
  EXPECT_EQ(world->layer.dialog()->title(), "Static");
  EXPECT_EQ(world->layer.dialog()->content(),
            "SLAM camera is not turned on. Do you want to continue?");
  EXPECT_EQ(world->layer.dialog()->confirmText(), "Confirm");
  world->layer.dialog()->confirm();
  EXPECT_EQ(world->staticCountDowns, 1);

  world->camerasOn();
  // The old controls still hold the camera state they read before. They are dropped first and
  // opened again, and the pointer is renewed with them.
  world->controls.reset();
  controls = &world->open();
  ASSERT_TRUE(waitUntil([&] { return controls->isCameraOn(); }, test::longWait));
  // The number of dialogs so far; it must be the same after the second start, which shows that no
  // question was asked.
  const int dialogs = world->layer.presented;
  controls->startStatic();
  EXPECT_EQ(world->staticCountDowns, 2) << "with the camera on the count-down comes at once";
  EXPECT_EQ(world->layer.presented, dialogs);
}

// `data` holds the fields of the scanner's callback, and `shown` tells whether the success toast
// must appear.
struct CallbackCase {
  std::string name;
  std::optional<QMap<QString, QString>> data;
  qint64 firmware;
  bool shown;
};

// Below the list firmware, "from" 1 or a callback without fields is announced and "from" 0 is not.
// With the list open even a "from" 1 stays silent.
TEST_F(ControlsTest, withoutTheListOnlyAFromOneOrEmptyCallbackIsAnnounced) {
  const std::vector<CallbackCase> cases{
      {"from 1", QMap<QString, QString>{{"index", "2"}, {"from", "1"}}, 30012, true},
      {"from 0", QMap<QString, QString>{{"index", "2"}, {"from", "0"}}, 30012, false},
      {"empty", QMap<QString, QString>{}, 30012, true},
      {"from 1 with the list", QMap<QString, QString>{{"index", "2"}, {"from", "1"}}, 30021, false},
  };
  for (const CallbackCase& row : cases) {
    make(sorvikAt(row.firmware));
    // Handed straight to the controls and awaited, so a missing toast is certain at this point and
    // needs no waiting time.
    test::await(controls->onRecordPoint(row.data));
    EXPECT_EQ(world->toasts.shown, row.shown ? QStringList{"Add GCP successfully"} : QStringList{})
        << row.name;
  }
}

// Adds the step these tests need most: on a pellar the GCP mode has to be on before points can be
// added.
class PellarControlsTest : public ControlsTest {
 protected:
  void openMode(qint64 firmware) {
    make(pellarAt(firmware));
    world->scanner.state().recordPointOpen = true;
    // Reads the status directly, since the controls would otherwise notice the mode only at their
    // next poll.
    test::await(controls->getRecordPointStatus());
    ASSERT_TRUE(controls->recordPointMode());
  }
};

// The mode is switched by hand on a pellar, and the controls take the new mode only once the
// scanner has confirmed it. The add buttons follow the mode.
TEST_F(PellarControlsTest, theModeSwitchRunsOnceAtATimeAndOnlyWhileWorking) {
  make(pellarAt(1464));
  EXPECT_TRUE(controls->showModeButton());
  EXPECT_FALSE(controls->showAdd());
  EXPECT_FALSE(controls->showStatic()) << "a pellar never shows Static";

  world->scanner.state().workStatus = 1;
  test::await(controls->setRecordPointMode());
  EXPECT_EQ(world->toasts.shown, QStringList{"Operation failed: The device is not working!"});
  // The refusal is decided before the switch is sent, so the scanner has seen no request to open
  // the mode.
  EXPECT_EQ(world->requestsTo("/slam/open_record_point"), 0);

  world->scanner.state().workStatus = 2;
  world->toasts.shown.clear();
  // Neither call is awaited, so the second one starts while the first is still running. Were it
  // let through, it would turn the mode straight off again and a close request would be counted.
  controls->switchMode();
  controls->switchMode();
  ASSERT_TRUE(waitUntil([&] { return !world->toasts.shown.isEmpty(); }, test::longWait));
  EXPECT_EQ(world->toasts.shown, QStringList{"Succeed!"});
  EXPECT_EQ(world->requestsTo("/slam/open_record_point"), 1) << "a double tap switches once";
  EXPECT_EQ(world->requestsTo("/slam/close_record_point"), 0);
  EXPECT_TRUE(controls->recordPointMode());
  EXPECT_TRUE(controls->showAdd());
  EXPECT_TRUE(controls->showAddFeature());
  EXPECT_FALSE(world->toastService.busy());

  auto refused = emulator::ScriptedReply::withEnvelope(
      {{"status", 1}, {"message", "busy"}, {"data", QJsonValue()}});
  refused.sticky = true;
  // The mode is on now, so the next switch goes to the close path, and that is the one to refuse.
  world->scanner.script().add("/slam/close_record_point", refused);
  world->toasts.shown.clear();
  test::await(controls->setRecordPointMode());
  EXPECT_EQ(world->toasts.shown, QStringList{"Operation failed!"});
  EXPECT_TRUE(controls->recordPointMode()) << "an unconfirmed switch changes nothing";
}

// The first read comes with the opening. 4900 ms later no second one may have been sent, and 200
// ms more, 5100 ms in all, cross the five seconds.
TEST_F(PellarControlsTest, theModeFollowsTheScannerEveryFiveSeconds) {
  make(pellarAt(1464));
  ASSERT_TRUE(waitUntil([&] { return world->requestsTo("/slam/get_record_point_status") == 1; }));
  EXPECT_FALSE(controls->recordPointMode());
  world->scanner.state().recordPointOpen = true;
  world->advance(4900ms);
  EXPECT_EQ(world->requestsTo("/slam/get_record_point_status"), 1);
  world->advance(200ms);
  ASSERT_TRUE(waitUntil([&] { return controls->recordPointMode(); }));
  EXPECT_EQ(world->requestsTo("/slam/get_record_point_status"), 2);
  controls->dispose();
  // Ten seconds would hold two more polls; the one-second steps give each timer its turn.
  world->advance(10s, 1s);
  EXPECT_EQ(world->requestsTo("/slam/get_record_point_status"), 2) << "no read after dispose";
}

TEST(QuillonControlsTest, addGcpShowsOnlyAfterTheFirstStatusRead) {
  ControlPointWorld world({.model = ScannerModel::quillon,
                           .serial = QStringLiteral("QUILLON2204001"),
                           .firmware = 30013,
                           .address = QHostAddress(QStringLiteral("127.0.0.1")),
                           .webDav = {}});
  ASSERT_TRUE(world.started);
  world.startJob();
  // Built by hand so that the first checks run before the event loop can bring the answer to the
  // first status read. The deps are empty where the test needs nothing: no viewer, no count-down
  // and default timings.
  SlamRecordPointControls controls(RecordPointControlsDeps{.device = *world.device,
                                                           .timers = world.timers,
                                                           .toasts = world.toastService,
                                                           .dialogs = world.dialogs,
                                                           .viewer = nullptr,
                                                           .onStaticCountDown = {},
                                                           .webDav = {},
                                                           .timings = {},
                                                           .cacheFolder = {}});
  EXPECT_FALSE(controls.showAdd());
  EXPECT_TRUE(controls.showStatic());
  EXPECT_TRUE(controls.showPointList());
  EXPECT_FALSE(controls.showAddFeature()) << "not before the GCP mode is read";
  test::await(controls.getRecordPointStatus());
  EXPECT_TRUE(controls.showAdd());
  EXPECT_TRUE(controls.showAddFeature());
  EXPECT_FALSE(controls.showModeButton());
}

// Pellar 1407 has no gate open, so the dialog is a plain question, the point is recorded by the
// old request and its name stays empty. The success and the scanner's callback give one toast
// each.
TEST_F(PellarControlsTest, belowNamingFirmwareTheDialogAsksAndRecordsWithoutAName) {
  openMode(1407);
  EXPECT_FALSE(controls->showAddFeature());
  controls->addGcp();
  ASSERT_NE(world->layer.dialog(), nullptr);
  EXPECT_EQ(world->layer.current.type, DialogType::gcpConfirmDialog);
  EXPECT_EQ(world->layer.dialog()->title(), "Add GCP");
  EXPECT_EQ(world->layer.dialog()->content(), "Add a ground control point now?");
  EXPECT_TRUE(world->layer.dialog()->contentPath().isEmpty()) << "no name field";
  world->layer.dialog()->confirm();
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 2; }, test::longWait));
  EXPECT_EQ(world->toasts.shown, (QStringList{"Succeed!", "Add GCP successfully"}));
  EXPECT_EQ(world->requestsTo("/slam/record_point"), 1);
  // Lets the timers run a little further, so that a rename sent late would still be counted.
  world->advance(300ms);
  EXPECT_EQ(world->requestsTo("/slam/set_record_point_name"), 0);
  EXPECT_EQ(world->listedNames(), QStringList{""});
}

// Pellar 1408 can name points but not record them with a name, so it takes two steps: record the
// point, then wait for the scanner's callback to learn its index and send the name to that index.
// Four points are listed already, so the new one is index 4.
TEST_F(PellarControlsTest, theScannersCallbackNamesThePointItReports) {
  openMode(1408);
  for (int i = 0; i < 4; ++i) world->addListedPoint("");
  addWithName("P4");
  ASSERT_TRUE(waitUntil([&] { return world->requestsTo("/slam/set_record_point_name") == 1; },
                        test::longWait));
  EXPECT_EQ(world->lastQuery("/slam/set_record_point_name", "index"), "4");
  EXPECT_EQ(world->lastQuery("/slam/set_record_point_name", "name"), "P4");
  EXPECT_EQ(world->listedNames().value(4), "P4");
  // The callback may come before the record's own answer is read.
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 2; }, test::longWait));
  EXPECT_EQ(world->toasts.shown, (QStringList{"Succeed!", "Add GCP successfully"}));
  EXPECT_FALSE(controls->isNamingPending());
}

// A callback whose index lies below the expected one speaks of an older point. Naming it would
// overwrite the wrong name, so the step ends as failed and no rename is sent.
TEST_F(PellarControlsTest, aCallbackBehindTheExpectedIndexNamesNothing) {
  openMode(1445);
  for (int i = 0; i < 5; ++i) world->addListedPoint("");
  // The scanner told of point 4 already, so the next one is expected at 5.
  world->scanner.callbacks().send("4", "1");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 1; }, test::longWait));
  // Stops the emulator's own callback, which would report the new point correctly, so that the
  // test can send a stale one in its place.
  world->scanner.state().callbackAfterRecord = false;
  addWithName("Q");
  // One toast came from the earlier callback and two come from this add; the stale callback then
  // brings the fourth.
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 3; }, test::longWait));
  world->scanner.callbacks().send("4", "0");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 4; }, test::longWait));
  EXPECT_EQ(world->toasts.shown.last(), "Failed to set GCP point name!");
  EXPECT_EQ(world->requestsTo("/slam/set_record_point_name"), 0);
}

struct FieldCase {
  std::string name;
  QString index;
  QString from;
};

// No point is listed, so the expected index is 0. A broken index ends the naming as failed, while
// a broken "from" makes the callback count for nothing and the naming keeps waiting.
TEST_F(PellarControlsTest, callbackFieldsThatAreNoNumbersCountAsMinusOne) {
  openMode(1408);
  world->scanner.state().callbackAfterRecord = false;
  addWithName("R");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 2; }, test::longWait));
  // Index "x" reads as -1, behind the expected 0.
  world->scanner.callbacks().send("x", "0");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 3; }, test::longWait));
  EXPECT_EQ(world->toasts.shown.last(), "Failed to set GCP point name!");
  // A "from" that is no number is no naming callback, and no "from 1" either.
  settle();
  addWithName("S");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 5; }, test::longWait));
  world->scanner.callbacks().send("0", "zero");
  // Nothing visible is expected, so the test just lets 200 ms pass before it checks that no toast
  // and no rename came.
  waitUntil([] { return false; }, 200ms);
  EXPECT_EQ(world->toasts.shown.size(), 5);
  EXPECT_TRUE(controls->isNamingPending());
  EXPECT_EQ(world->requestsTo("/slam/set_record_point_name"), 0);
}

// With one point listed the new one is index 1. The callback sent at the end carries just that
// index, so the missing rename shows that the step was really given up.
TEST_F(PellarControlsTest, aNamingStepWithoutItsCallbackIsDroppedAfterItsTime) {
  openMode(1408);
  world->addListedPoint("");
  world->scanner.state().callbackAfterRecord = false;
  addWithName("T");
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 2; }, test::longWait));
  EXPECT_TRUE(controls->isNamingPending());
  // The naming step has its own time limit on the world's timers, and ten seconds in one-second
  // steps go past it.
  world->advance(10s, 1s);
  EXPECT_FALSE(controls->isNamingPending());
  EXPECT_EQ(world->toasts.shown.last(), "Failed to set GCP point name!");
  // A point recorded another way later keeps its own name.
  world->scanner.callbacks().send("1", "0");
  waitUntil([] { return false; }, 200ms);
  EXPECT_EQ(world->requestsTo("/slam/set_record_point_name"), 0);
}

// Pellar 1446 opens adding by name, so type and name go in a single request. There is no second
// step to wait for, the older recording path is not used, and a single toast appears.
TEST_F(PellarControlsTest, fromTheListFirmwareOneTypedNamedRequestAndNoAnnouncement) {
  openMode(1446);
  EXPECT_TRUE(controls->showAddFeature());
  EXPECT_TRUE(controls->showPointList());
  addWithName("F1", true);
  ASSERT_TRUE(waitUntil([&] { return world->toasts.shown.size() == 1; }, test::longWait));
  EXPECT_EQ(world->toasts.shown, QStringList{"Succeed!"});
  EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "type"), "3");
  EXPECT_EQ(world->lastQuery("/slam/record_point_with_name", "name"), "F1");
  EXPECT_EQ(world->requestsTo("/slam/record_point"), 0);
}

// The scanner's mode is off here, unlike in the tests that use openMode(). The add returns
// silently: no request and no toast.
TEST_F(PellarControlsTest, withTheModeOffNothingIsRecorded) {
  make(pellarAt(1464));
  test::await(controls->addRecordPointWithName(SlamRecordPointType::static_));
  EXPECT_EQ(world->requestsTo("/slam/record_point_with_name"), 0);
  EXPECT_THAT(world->toasts.shown, IsEmpty());
}

// Only the current scanner may name points or mark the viewer.
TEST(ControlPointCallbackSenderTest, aCallbackFromAnotherLoopbackAddressIsDroppedWithOneLine) {
  ControlPointWorld world(pellarAt(1408));
  ASSERT_TRUE(world.started);
  world.startJob();
  auto& controls = world.open();
  world.scanner.state().recordPointOpen = true;
  test::await(controls.getRecordPointStatus());
  world.scanner.state().callbackAfterRecord = false;
  controls.nameForm()->setName("N");
  // Awaited without a dialog, so the record's answer is in and a naming step is waiting for its
  // callback when the second scanner speaks.
  test::await(controls.addRecordPointWithName(SlamRecordPointType::control));
  ASSERT_TRUE(controls.isNamingPending());

  emulator::ScannerEmulator other({.model = ScannerModel::pellar,
                                   .serial = QStringLiteral("PELLAR220400090"),
                                   .address = QHostAddress(QStringLiteral("127.0.0.3"))});
  ASSERT_TRUE(other.start()) << other.errorString().toStdString();
  // It sends to the app's own callback port, the same one that the real scanner uses.
  other.callbacks().setTargetPort(world.callbackPort);
  // The log already holds lines from the start, so the count is remembered and only newer lines
  // are searched.
  const auto before = test::logLines(world.folders.get().appSupport).size();
  // Index 0 with "from" 0 is just what the waiting step expects. From the current scanner it would
  // set the name, so the sender's address is the only reason to drop it.
  other.callbacks().send("0", "0");
  ASSERT_TRUE(waitUntil([&] { return !other.callbacks().answers().isEmpty(); }));
  // The stranger still gets a normal 200; the callback is dropped after it was received, not
  // refused on the wire.
  EXPECT_EQ(other.callbacks().answers().front(), "HTTP/1.1 200 OK");
  waitUntil([] { return false; }, 100ms);
  EXPECT_TRUE(controls.isNamingPending()) << "the stranger's callback reached the controls";
  EXPECT_EQ(world.requestsTo("/slam/set_record_point_name"), 0);
  const QStringList lines = test::logLines(world.folders.get().appSupport).mid(before);
  // Exactly one new line names the sender, so a dropped callback leaves a trace without filling
  // the log.
  EXPECT_EQ(lines.filter("127.0.0.3").size(), 1) << lines.join('\n').toStdString();
  EXPECT_THAT(world.marks(), IsEmpty());
}

}  // namespace
}  // namespace veyrun
