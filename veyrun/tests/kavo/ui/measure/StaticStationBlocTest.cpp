/*
 * Drives the static station page against a simulated receiver and checks the sentences written,
 * the results announced and what the page shows. Each test prepares the project and the
 * simulator's answer, opens the page through openPage, then acts on the controller or adds events
 * to its bloc. Nothing arrives by itself: drain, pass or report on the shared world has to run
 * before an outcome can be checked. Results collect in one list that outlives a single page, so
 * tests clear it or look only at its last entry.
 */
#include "kavo/ui/measure/StaticStationBloc.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "kavo/route/KavoRoutes.h"
#include "kavo/rtk/core/BaseRtkManager.h"
#include "kavo/ui/measure/StaticStationController.h"
#include "kavo/ui/status/ReceiverPages.h"
#include "kavo/ui/status/ReceiverPagesWorld.h"
#include "route/Routes.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using Answer = veyrun::emulator::ReceiverSimulator::Answer;

// Builds an entered point with fixed coordinates and times, so that only the height, the device
// height and its type vary between cases. The start test expects these same coordinates, digit for
// digit, in the sentence sent.
CoordPoint blhPoint(const QString& id, double h, std::optional<double> deviceHeight,
                    std::optional<QString> heightType) {
  CoordPoint point;
  point.id = id;
  point.name = id;
  point.type = QStringLiteral("input");
  point.originalCoordSystem = QStringLiteral("BLH");
  point.blh = BlhCoord{22.5528301, 113.9025298, h};
  point.deviceHeight = deviceHeight;
  point.deviceHeightType = std::move(heightType);
  point.createdAt = QDateTime::fromMSecsSinceEpoch(1715954587042, Qt::UTC);
  point.updatedAt = point.createdAt;
  return point;
}

// The world is declared first and so destroyed last, after the subscription in results, which
// comes from a bloc working on the world's objects. Pages are locals of the tests and are gone
// before either.
class StaticStationTest : public ::testing::Test {
 protected:
  // Pages are registered before they are pushed. Every test therefore starts with a stack of two,
  // the root and the static page, and the navigation tests measure against that.
  void SetUp() override {
    veyrun::Routes::registerPage(QStringLiteral("/"), {QUrl(QStringLiteral("qrc:/root.qml")), {}});
    KavoRoutes::registerPage(QStringLiteral("/coord/CoordCreatePage"),
                             QUrl(QStringLiteral("qrc:/create.qml")));
    ReceiverPages::registerRoutes(QUrl(QStringLiteral("qrc:/")));
    ASSERT_TRUE(world.navigator.pushNamed(QStringLiteral("/")));
    ASSERT_TRUE(world.navigator.pushNamed(QStringLiteral("/StaticMeasurePage")));
  }
  // Registrations are static and would otherwise carry over into the next test.
  void TearDown() override {
    KavoRoutes::clearPages();
    veyrun::Routes::clearRegistrations();
  }

  // The page's controller as the page makes it; results are handled before this returns.
  std::unique_ptr<StaticStationController> openPage() {
    auto page = std::make_unique<StaticStationController>(
        std::make_unique<StaticStationBloc>(StaticStationDeps{
            .receivers = world.receivers, .projects = world.projects, .configs = world.configs}),
        StaticStationController::Deps{
            .toasts = world.toasts, .modal = world.modal, .navigator = world.navigator});
    // Listening starts before drain, so a result raised by opening the page, such as pointEmpty,
    // is recorded too. Opening another page replaces this subscription but keeps what seen already
    // holds.
    results = page->bloc().listenNotice([this](StaticStationResult r) { seen.push_back(r); });
    world.drain();
    return page;
  }
  // A current project holding `points`.
  void projectWith(const std::vector<CoordPoint>& points) {
    ASSERT_TRUE(world.projects.currentProject());
    for (const CoordPoint& point : points) ASSERT_TRUE(world.addPoint(point));
  }
  // The pages on the navigator's stack (module routes carry no name).
  QStringList pages() const {
    QStringList out;
    for (const auto& route : world.navigator.routes()) out.append(route.page.page.toString());
    return out;
  }
  QString lastPointId() { return (*world.configs.get<StaticBaseConfig>())->lastPointId(); }
  double storedHeight() { return (*world.configs.get<DeviceInfoConfig>())->deviceHeight(); }

  ReceiverPagesWorld world;
  veyrun::Subscription results;
  std::vector<StaticStationResult> seen;
};

TEST_F(StaticStationTest, endWorkSendsRoverAndIsDisabledUntilTheAcknowledgement) {
  projectWith({blhPoint("P1", 12.5, 1.8, "poleHeight")});
  auto& simulator = world.connectReceiver();
  // With a silent receiver the attempt stays open until the test reports the acknowledgement
  // itself, which makes the disabled state observable.
  simulator.setAnswer(QStringLiteral("ROVER"), Answer::silent);
  auto page = openPage();
  QSignalSpy changes(page.get(), &StaticStationController::stateChanged);
  ASSERT_TRUE(page->stopEnabled());
  page->stopWork();
  EXPECT_FALSE(page->stopEnabled());
  // A second tap while the first waits sends nothing more.
  page->stopWork();
  // One second is still inside the time limit, so the button must stay disabled. The list compared
  // next holds exactly one sentence, which proves that the second tap wrote nothing.
  world.pass(1000ms);
  ASSERT_EQ(simulator.writtenNamed(QStringLiteral("ROVER")),
            QStringList{pythonSentence(QStringLiteral("OV,ROVER"))});
  EXPECT_FALSE(page->stopEnabled());
  world.report({QStringLiteral("OV,ROVER,ACK")});
  EXPECT_TRUE(page->stopEnabled());
  EXPECT_EQ(seen, std::vector{StaticStationResult::stopSuccess});
  // At least one change for disabling the button and one for enabling it again; further
  // notifications are allowed.
  EXPECT_GE(changes.count(), 2);
  EXPECT_FALSE(world.toasts.toastVisible());
}

// A refusal, no answer and a failed write all end in the same stopTimeout result, with the button
// enabled again and no toast.
TEST_F(StaticStationTest, aRefusedSilentOrUnwritableRoverEndsTheAttemptAsATimeOut) {
  projectWith({blhPoint("P1", 12.5, 1.8, "poleHeight")});
  struct Case {
    const char* name;
    Answer answer;
  };
  for (const Case& c : {Case{"nack", Answer::nack}, Case{"silent", Answer::silent},
                        Case{"failWrite", Answer::failWrite}}) {
    SCOPED_TRACE(c.name);
    auto& simulator = world.connectReceiver();
    simulator.setAnswer(QStringLiteral("ROVER"), c.answer);
    seen.clear();
    auto page = openPage();
    page->stopWork();
    // Goes just past the time limit, which the silent case needs to end at all; the other two
    // cases share the wait.
    world.pass(BaseRtkManager::defaultTimeout + 100ms);
    EXPECT_EQ(seen, std::vector{StaticStationResult::stopTimeout});
    EXPECT_TRUE(page->stopEnabled());
    EXPECT_FALSE(world.toasts.toastVisible());
  }
}

TEST_F(StaticStationTest, endWorkWithoutAReceiverWarnsAndStaysEnabled) {
  projectWith({blhPoint("P1", 12.5, 1.8, "poleHeight")});
  auto page = openPage();
  for (int tap = 0; tap < 2; ++tap) {
    // Hides the previous toast, so the second round passes only if its own tap raises a new one.
    world.toasts.hideToast();
    page->stopWork();
    world.drain();
    EXPECT_TRUE(world.toasts.toastVisible());
    EXPECT_EQ(world.toasts.toastText(), QStringLiteral("The device is not connected"));
    EXPECT_TRUE(page->stopEnabled());
  }
  // A receiver connected later is used by the next tap.
  auto& simulator = world.connectReceiver();
  simulator.setAnswer(QStringLiteral("ROVER"), Answer::ack);
  page->stopWork();
  // Even a prompt acknowledgement is handled only once drain runs, so the button is disabled in
  // between.
  EXPECT_FALSE(page->stopEnabled());
  world.drain();
  EXPECT_TRUE(page->stopEnabled());
  // Exactly one sentence: the two taps made without a receiver were not kept and sent later.
  EXPECT_EQ(simulator.writtenNamed(QStringLiteral("ROVER")).size(), 1);
}

TEST_F(StaticStationTest, aProjectWithoutPointsAsksToCreateOneAndConfirmLeadsToTheCreatePage) {
  projectWith({});
  auto page = openPage();
  EXPECT_EQ(seen, std::vector{StaticStationResult::pointEmpty});
  ASSERT_TRUE(world.modal.active());
  EXPECT_FALSE(world.modal.barrierDismissible());
  auto* dialog = qobject_cast<MessageDialog*>(
      world.modal.properties().value(QStringLiteral("dialog")).value<QObject*>());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("No points"));
  EXPECT_EQ(dialog->contentProperties().value(QStringLiteral("text")).toString(),
            QStringLiteral("There are no points available for this project, so create a new one?"));
  // A tap beside the dialog must leave it open; only its own buttons lead on.
  world.modal.tapBarrier();
  EXPECT_TRUE(world.modal.active());
  dialog->confirm();
  EXPECT_FALSE(world.modal.active());
  // The create page takes the place of the static page instead of lying on top of it, so going
  // back from there leads to the root.
  EXPECT_EQ(pages(), (QStringList{"qrc:/root.qml", "qrc:/create.qml"}));
}

TEST_F(StaticStationTest, cancelOfTheNoPointsDialogReturnsToTheRoot) {
  projectWith({});
  auto page = openPage();
  ASSERT_TRUE(world.modal.active());
  auto* dialog = qobject_cast<MessageDialog*>(
      world.modal.properties().value(QStringLiteral("dialog")).value<QObject*>());
  ASSERT_NE(dialog, nullptr);
  dialog->cancel();
  EXPECT_FALSE(world.modal.active());
  EXPECT_EQ(pages(), QStringList{"qrc:/root.qml"});
}

// The height sent is the point's height plus the device height: 12.5 + 1.8 = 14.3 for
// antennaHeight. For poleHeight a further 0.1699 is added, giving 14.4699. The expected text
// 14.469899999999999 shows the sum's floating-point digits unrounded, so regrouping the additions
// or rounding the result can break this case. Frequency index 0 is sent as 1 and index 1 as 5.
TEST_F(StaticStationTest, theStartSendsThePhaseCentreHeightSummedAfterThePointsHeight) {
  struct Case {
    const char* heightType;
    int frequencyIndex;
    QString frequency;
    QString height;
  };
  auto& simulator = world.connectReceiver();
  simulator.setAnswer(QStringLiteral("SPPK"), Answer::ack);
  // The project stays empty, so opening each page also announces pointEmpty. The point is handed
  // straight to the bloc, and the checks below read only the last result and the last sentence
  // because both lists grow over the two rounds.
  projectWith({});
  for (const Case& c :
       {Case{"poleHeight", 0, "1", "14.469899999999999"}, Case{"antennaHeight", 1, "5", "14.3"}}) {
    SCOPED_TRACE(c.heightType);
    auto page = openPage();
    const CoordPoint point = blhPoint("P1", 12.5, 1.8, QString::fromLatin1(c.heightType));
    page->bloc().add(PointChanged{point});
    page->bloc().add(SamplingFrequencyChanged{c.frequencyIndex});
    page->bloc().add(SetPPK{});
    world.drain();
    const QString body =
        QStringLiteral("OV,SPPK,1,200,%1,22.5528301,113.9025298,%2").arg(c.frequency, c.height);
    const QStringList sent = simulator.writtenNamed(QStringLiteral("SPPK"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), pythonSentence(body));
    EXPECT_EQ(seen.back(), StaticStationResult::startSuccess);
    EXPECT_FALSE(page->bloc().state().operateState.has(StaticStationState::savingFlag));
    EXPECT_EQ(lastPointId(), QStringLiteral("P1"));
  }
}

TEST_F(StaticStationTest, aStartWithoutAPointOrWithAnUnknownHeightTypeSendsNothing) {
  auto& simulator = world.connectReceiver();
  simulator.setAnswer(QStringLiteral("SPPK"), Answer::ack);
  projectWith({});
  auto page = openPage();
  // Drops the pointEmpty that opening the page on an empty project has already announced, so the
  // two counted below come from the two starts.
  seen.clear();
  page->bloc().add(SetPPK{});
  world.drain();
  // An unknown height type is answered like a missing point, with pointEmpty, and no sentence is
  // written.
  page->bloc().add(PointChanged{blhPoint("P2", 12.5, 1.8, QStringLiteral("tripodHeight"))});
  page->bloc().add(SetPPK{});
  world.drain();
  EXPECT_TRUE(simulator.writtenNamed(QStringLiteral("SPPK")).isEmpty());
  EXPECT_EQ(seen, (std::vector{StaticStationResult::pointEmpty, StaticStationResult::pointEmpty}));
  EXPECT_FALSE(page->bloc().state().operateState.has(StaticStationState::savingFlag));
}

TEST_F(StaticStationTest, aRefusedStartClearsItsFlagAsATimeOutDoes) {
  auto& simulator = world.connectReceiver();
  simulator.setAnswer(QStringLiteral("SPPK"), Answer::silent);
  projectWith({blhPoint("P1", 12.5, 1.8, "antennaHeight")});
  auto page = openPage();
  page->bloc().add(PointChanged{blhPoint("P1", 12.5, 1.8, "antennaHeight")});
  page->bloc().add(SetPPK{});
  world.drain();
  // The flag is set while the receiver's answer is outstanding. The refusal reported next must
  // clear it, or the page would stay in its saving state.
  EXPECT_TRUE(page->bloc().state().operateState.has(StaticStationState::savingFlag));
  world.report({QStringLiteral("OV,SPPK,NACK")});
  EXPECT_EQ(seen.back(), StaticStationResult::startTimeout);
  EXPECT_FALSE(page->bloc().state().operateState.has(StaticStationState::savingFlag));
}

// A successful start stores the point's id and the device height, and the next page reads both
// back. The entered 1.5 wins over the 1.8 held by the point.
TEST_F(StaticStationTest, openingAgainPresetsTheLastStartsPointAndHeightWhileThePointExists) {
  const CoordPoint point = blhPoint("P1", 12.5, 1.8, "antennaHeight");
  projectWith({point, blhPoint("P2", 3, std::nullopt, std::nullopt)});
  auto& simulator = world.connectReceiver();
  simulator.setAnswer(QStringLiteral("SPPK"), Answer::ack);
  {
    // The inner scope closes this page before the next one opens, so the values can only come from
    // the stored configuration.
    auto page = openPage();
    EXPECT_FALSE(page->bloc().state().point);
    EXPECT_FALSE(page->bloc().state().deviceHeight);
    page->bloc().add(PointChanged{point});
    page->bloc().add(DeviceHeightChanged{QStringLiteral("1.5")});
    page->bloc().add(SetPPK{});
    world.drain();
    ASSERT_EQ(seen.back(), StaticStationResult::startSuccess);
  }
  EXPECT_EQ(lastPointId(), QStringLiteral("P1"));
  EXPECT_EQ(storedHeight(), 1.5);
  {
    auto page = openPage();
    ASSERT_TRUE(page->bloc().state().point);
    EXPECT_EQ(page->bloc().state().point->id, QStringLiteral("P1"));
    EXPECT_EQ(page->bloc().state().deviceHeight, std::optional(1.5));
    // A second initialisation changes nothing.
    page->bloc().add(InitStaticStation{});
    world.drain();
    EXPECT_EQ(page->bloc().state().point->id, QStringLiteral("P1"));
  }
  auto stored = world.projects.findPoint(QStringLiteral("P1"));
  ASSERT_TRUE(stored && *stored);
  // With the point deleted, its stored id no longer leads to a preset. A stored height of 0
  // likewise counts as none, so the state stays without a height rather than showing zero.
  ASSERT_TRUE(world.projects.deletePoint({**stored}));
  (*world.configs.get<DeviceInfoConfig>())->setDeviceHeight(0);
  auto page = openPage();
  EXPECT_FALSE(page->bloc().state().point);
  EXPECT_FALSE(page->bloc().state().deviceHeight);
}

TEST_F(StaticStationTest, aPageClosedWhileEndWorkWaitsShowsNothingLater) {
  projectWith({blhPoint("P1", 12.5, 1.8, "poleHeight")});
  auto& simulator = world.connectReceiver();
  simulator.setAnswer(QStringLiteral("ROVER"), Answer::silent);
  auto page = openPage();
  page->stopWork();
  world.drain();
  // Destroys the controller and its bloc while the request is unanswered. The time limit then
  // passes with no page left, and neither a toast nor a dialog may appear.
  page.reset();
  world.pass(BaseRtkManager::defaultTimeout + 100ms);
  EXPECT_FALSE(world.toasts.toastVisible());
  EXPECT_FALSE(world.modal.active());
}

}  // namespace
}  // namespace kavo::test
