/*
 * Drives the APN settings page and its SIM reader against a simulated receiver, with delays run on
 * the test's own clock. A test that needs a receiver gives it canned answers and reports and then
 * opens the page, because the form is filled once, at opening, from what the receiver has reported
 * by then. Edits go through the page's setters to save(), which turns the fields into one APNMES
 * sentence. The outcome is read back from the page's texts, the shared toasts and the simulator's
 * list of written sentences. Replies and time-outs show up only after the world's clock is passed
 * or its queue drained.
 */
#include "kavo/ui/settings/apn/ApnSettingsBloc.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "kavo/rtk/core/BaseRtkManager.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "kavo/rtk/core/connection/simulator/Kavo100Simulator.h"
#include "kavo/ui/KavoToast.h"
#include "kavo/ui/settings/apn/ApnSettingsController.h"
#include "kavo/ui/settings/apn/SimInfoController.h"
#include "kavo/ui/status/ReceiverPagesWorld.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using Answer = veyrun::emulator::ReceiverSimulator::Answer;

class ApnSettingsTest : public ::testing::Test {
 protected:
  // Drains queued work before returning, so the caller sees a form that is already filled. The
  // caller holds the page in the test body, so it is destroyed before the fixture's world that it
  // was built on.
  std::unique_ptr<ApnSettingsController> openPage() {
    auto page = std::make_unique<ApnSettingsController>(
        std::make_unique<ApnSettingsBloc>(world.receivers),
        ApnSettingsController::Deps{
            .toasts = world.toasts, .registry = world.registry, .receivers = world.receivers});
    world.drain();
    return page;
  }
  // A receiver that reports its APN and operator and answers the SIM reads.
  veyrun::emulator::ReceiverSimulator& reportingReceiver(const QString& apn,
                                                         const QString& code = "22201") {
    // The simulator belongs to the world; callers get only a reference, good for the receiver
    // connected by this call.
    auto& simulator = world.connectReceiver();
    simulator.setAnswer(QStringLiteral("IMEIGET"), Answer::replies,
                        {QStringLiteral("OV,IMEI,0,861234567890123")});
    simulator.setAnswer(QStringLiteral("IMSIGET"), Answer::replies,
                        {QStringLiteral("OV,IMSI,0,222011234567890")});
    simulator.setAnswer(QStringLiteral("APNGET"), Answer::replies, {apn});
    // The same APN sentence serves as the APNGET answer and as an unasked report, so both sources
    // agree. In the operator code, 22201 means country 222 and network 01.
    world.report({apn, QStringLiteral("OV,COPS,0,") + code});
    return simulator;
  }
  // Goes through the page's setters and not around them, so length limits apply here too. Nothing
  // is sent until save().
  void type(ApnSettingsController& page, const QString& apn, const QString& user,
            const QString& password) {
    page.setApnName(apn);
    page.setUsername(user);
    page.setPassword(password);
  }

  // GoogleTest builds a new fixture for each test, so receivers, toasts and registry start fresh
  // per test, but they are shared by the rounds of a loop inside one.
  ReceiverPagesWorld world;
};

// The panel masks the password while the form holds the real text, since a save sends all three
// fields and would otherwise send the mask.
TEST_F(ApnSettingsTest, theFormAndPanelComeFromTheReceiverWithThePasswordMasked) {
  // Presets come from the operator database; stopping here keeps a failed load from looking like a
  // wrong preset list.
  ASSERT_TRUE(world.operators.loaded());
  reportingReceiver(QStringLiteral("OV,APN,0,web.omnitel.it,alice,s3cret"));
  auto page = openPage();
  EXPECT_EQ(page->deviceApnText(), QStringLiteral("web.omnitel.it"));
  EXPECT_EQ(page->deviceUsernameText(), QStringLiteral("alice"));
  EXPECT_EQ(page->devicePasswordText(), QString::fromLatin1(ApnSettingsController::passwordMask));
  EXPECT_EQ(page->apnName(), QStringLiteral("web.omnitel.it"));
  EXPECT_EQ(page->username(), QStringLiteral("alice"));
  EXPECT_EQ(page->password(), QStringLiteral("s3cret"));
  EXPECT_EQ(page->presets(),
            (QVariantList{QVariantMap{{"carrier", "Vodafone IT"}, {"apn", "web.omnitel.it"}},
                          QVariantMap{{"carrier", "Vodafone IT"}, {"apn", "mobile.vodafone.it"}}}));
  // A preset replaces the APN name only.
  page->setUsername(QStringLiteral("bob"));
  // Index 1 is the second preset, mobile.vodafone.it. The user name is changed to bob beforehand,
  // so a preset that restored the reported alice would be noticed.
  page->choosePreset(1);
  EXPECT_EQ(page->apnName(), QStringLiteral("mobile.vodafone.it"));
  EXPECT_EQ(page->username(), QStringLiteral("bob"));
  EXPECT_EQ(page->password(), QStringLiteral("s3cret"));
}

TEST_F(ApnSettingsTest, missingApnFieldsShowDashesAndAReportDifferingOnlyInTimeChangesNothing) {
  reportingReceiver(QStringLiteral("OV,APN,0,internet,,"));
  auto page = openPage();
  EXPECT_EQ(page->deviceApnText(), QStringLiteral("internet"));
  EXPECT_EQ(page->deviceUsernameText(), QStringLiteral("--"));
  EXPECT_EQ(page->devicePasswordText(), QStringLiteral("--"));
  // Attached after opening, so only changes caused by the next report are counted.
  QSignalSpy changes(page.get(), &ApnSettingsController::stateChanged);
  // Only the third field moves, from 0 to 99; the APN, user name and password are as before, so no
  // signal is due.
  world.report({QStringLiteral("OV,APN,99,internet,,")});
  EXPECT_EQ(changes.count(), 0);
  // A later report updates the panel, never the form.
  page->setApnName(QStringLiteral("typed"));
  world.report({QStringLiteral("OV,APN,100,other,carol,pw")});
  EXPECT_EQ(page->deviceApnText(), QStringLiteral("other"));
  EXPECT_EQ(page->deviceUsernameText(), QStringLiteral("carol"));
  EXPECT_EQ(page->apnName(), QStringLiteral("typed"));
  EXPECT_EQ(page->username(), QString());
}

// Three ways to end up without presets: 46000 is ruled out by its country code before any lookup,
// 99999 is looked up and not found, and 222 has no network part to match. databaseAsked tells the
// first way from the other two.
TEST_F(ApnSettingsTest, presetsOnlyForAKnownOperatorOutsideTheMainland) {
  struct Case {
    const char* name;
    QString code;
    bool databaseAsked;
  };
  for (const Case& c : {Case{"mainland", "46000", false}, Case{"unknown", "99999", true},
                        Case{"mcc only", "222", true}}) {
    SCOPED_TRACE(c.name);
    reportingReceiver(QStringLiteral("OV,APN,0,cmnet,,"), c.code);
    // The list outlives a round and connecting may add to it, so it is cleared after the reports
    // and before the page opens. Otherwise a stale entry could make the mainland case look as if
    // it had been looked up.
    world.operators.asked.clear();
    auto page = openPage();
    EXPECT_EQ(page->apnName(), QStringLiteral("cmnet"));
    EXPECT_TRUE(page->presets().isEmpty());
    EXPECT_EQ(!world.operators.asked.isEmpty(), c.databaseAsked);
  }
  // Only one code known: the other goes to the reader as an empty text (the receiver's own
  // APN check may ask the same).
  world.operators.asked.removeDuplicates();
  // The last clearing was in the "mcc only" round, so just that round's lookups are left: country
  // 222, a slash and an empty network code.
  EXPECT_EQ(world.operators.asked, QStringList{"222/"});
}

// Runs one save per kind of receiver answer. The silent case has to wait 100 ms beyond the
// manager's time-out before its toast is due; the others settle within 100 ms.
TEST_F(ApnSettingsTest, aSaveSendsApnmesAndEachOutcomeBecomesItsToast) {
  struct Case {
    const char* name;
    Answer answer;
    std::chrono::milliseconds wait;
    QString toast;
    QRgb colour;
  };
  for (const Case& c :
       {Case{"ack", Answer::ack, 100ms, "Operation successful",
             hintColor(HintLevel::normal).rgba()},
        Case{"nack", Answer::nack, 100ms, "Setting error", hintColor(HintLevel::error).rgba()},
        Case{"silent", Answer::silent, BaseRtkManager::defaultTimeout + 100ms, "Response timeout",
             hintColor(HintLevel::warning).rgba()},
        Case{"failWrite", Answer::failWrite, 100ms, "Setting error",
             hintColor(HintLevel::error).rgba()}}) {
    SCOPED_TRACE(c.name);
    auto& simulator = reportingReceiver(QStringLiteral("OV,APN,0,old,,"));
    simulator.setAnswer(QStringLiteral("APNMES"), c.answer);
    auto page = openPage();
    // The toasts are shared by all rounds, so the previous one is hidden to keep it from passing
    // for this round's result.
    world.toasts.hideToast();
    type(*page, QStringLiteral("internet"), QStringLiteral("u"), QStringLiteral("p"));
    page->save();
    // A failed write ends the save inside save() itself, so saving() is already false here. With
    // the other answers the page is still waiting for a reply or the time-out.
    EXPECT_EQ(page->saving(),
              c.answer == Answer::ack || c.answer == Answer::nack || c.answer == Answer::silent);
    world.pass(c.wait);
    EXPECT_FALSE(page->saving());
    EXPECT_TRUE(world.toasts.toastVisible());
    EXPECT_EQ(world.toasts.toastText(), c.toast);
    EXPECT_EQ(world.toasts.toastColor().rgba(), c.colour);
    if (c.answer != Answer::failWrite) {
      // The list must hold exactly one sentence, so a repeated write would fail too. The comma
      // after the password leaves an empty last field.
      EXPECT_EQ(simulator.writtenNamed(QStringLiteral("APNMES")),
                QStringList{pythonSentence(QStringLiteral("OV,APNMES,internet,u,p,"))});
    }
  }
}

// Seven bad texts in three fields make 21 saves, and none may reach the receiver. The comma, for
// one, separates fields, so "a,b" as an APN would shift the user name and password by one place.
TEST_F(ApnSettingsTest, aFieldWithASentenceCharacterIsRefusedBeforeAnythingIsWritten) {
  auto& simulator = reportingReceiver(QStringLiteral("OV,APN,0,old,,"));
  // With a receiver that would accept the sentence, a save that got through would end in the
  // success toast and not in the expected error.
  simulator.setAnswer(QStringLiteral("APNMES"), Answer::ack);
  auto page = openPage();
  for (const QString& bad :
       {QStringLiteral("a,b"), QStringLiteral("a*b"), QStringLiteral("a$b"), QStringLiteral("a#b"),
        QStringLiteral("a\rb"), QStringLiteral("a\nb"), QStringLiteral("caf\u00e9")}) {
    SCOPED_TRACE(bad.toStdString());
    for (int field = 0; field < 3; ++field) {
      world.toasts.hideToast();
      // Just one field is bad at a time, the others being plain or empty, so each refusal can be
      // put down to that field.
      type(*page, field == 0 ? bad : QStringLiteral("internet"), field == 1 ? bad : QString(),
           field == 2 ? bad : QString());
      page->save();
      world.drain();
      EXPECT_EQ(world.toasts.toastText(), QStringLiteral("Setting error"));
    }
  }
  EXPECT_TRUE(simulator.writtenNamed(QStringLiteral("APNMES")).isEmpty());
}

TEST_F(ApnSettingsTest, withoutAReceiverTheFormStaysEmptyAndSavingSaysNoDevice) {
  auto page = openPage();
  EXPECT_EQ(page->deviceApnText(), QStringLiteral("--"));
  EXPECT_EQ(page->apnName(), QString());
  EXPECT_TRUE(page->presets().isEmpty());
  // simInfo() has to be cast to reach the reader's own texts; the assertion below stops the test
  // before a null pointer is used.
  auto* sim = qobject_cast<SimInfoController*>(page->simInfo());
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(sim->imeiText(), QStringLiteral("--"));
  EXPECT_EQ(sim->imsiText(), QStringLiteral("--"));
  page->save();
  world.drain();
  EXPECT_EQ(world.toasts.toastText(), QStringLiteral("No Device"));
  EXPECT_EQ(world.toasts.toastColor().rgba(), hintColor(HintLevel::warning).rgba());
  // A receiver connected later is not read until the page opens again.
  reportingReceiver(QStringLiteral("OV,APN,0,internet,u,p"));
  // Gives a read or report time to arrive, so the dashes checked next are not merely early.
  world.pass(200ms);
  EXPECT_EQ(page->deviceApnText(), QStringLiteral("--"));
  EXPECT_EQ(page->apnName(), QString());
  // The comma operator runs reset() to its end before openPage(), so the old page has given up its
  // registry name when the new one registers.
  auto again = (page.reset(), openPage());
  EXPECT_EQ(again->apnName(), QStringLiteral("internet"));
}

// Forty characters exceed both limits, 32 for the APN name and 24 for the user name and password.
// The setters do the cutting, so no receiver is needed.
TEST_F(ApnSettingsTest, pastedTextIsCutToTheFieldLengths) {
  auto page = openPage();
  const QString longText(40, QLatin1Char('x'));
  type(*page, longText, longText, longText);
  EXPECT_EQ(page->apnName(), QString(32, QLatin1Char('x')));
  EXPECT_EQ(page->username(), QString(24, QLatin1Char('x')));
  EXPECT_EQ(page->password(), QString(24, QLatin1Char('x')));
}

// Closing the page must also end its interest in the save's result, or the time-out would act for
// a page that no longer exists.
TEST_F(ApnSettingsTest, aPageClosedWhileItsSaveWaitsShowsNoToast) {
  auto& simulator = reportingReceiver(QStringLiteral("OV,APN,0,old,,"));
  simulator.setAnswer(QStringLiteral("APNMES"), Answer::silent);
  auto page = openPage();
  type(*page, QStringLiteral("internet"), QStringLiteral("u"), QStringLiteral("p"));
  page->save();
  world.drain();
  // Clears whatever is showing, so a toast seen at the end can only have come after the page was
  // closed.
  world.toasts.hideToast();
  page.reset();
  EXPECT_FALSE(world.registry.isRegistered(QString::fromLatin1(SimInfoController::registryName)));
  // Passes the moment at which an open page would have shown "Response timeout".
  world.pass(BaseRtkManager::defaultTimeout + 100ms);
  EXPECT_FALSE(world.toasts.toastVisible());
}

TEST_F(ApnSettingsTest, thePasswordReachesNoLogLine) {
  // Capturing starts before the receiver connects, so the lines of connecting, opening and saving
  // are all searched.
  ConsoleCapture console;
  auto& simulator = reportingReceiver(QStringLiteral("OV,APN,0,old,,"));
  simulator.setAnswer(QStringLiteral("APNMES"), Answer::ack);
  auto page = openPage();
  type(*page, QStringLiteral("internet"), QStringLiteral("u"), QStringLiteral("pw7q2x"));
  page->save();
  world.pass(200ms);
  // Stops the test if the save did not go through, because a password that was never sent would be
  // missing from the log anyway.
  ASSERT_EQ(world.toasts.toastText(), QStringLiteral("Operation successful"));
  for (const QString& line : console.lines) {
    EXPECT_FALSE(line.contains(QStringLiteral("pw7q2x"))) << line.toStdString();
  }
}

// The product's simulated receiver stores the APN and reports it back.
TEST_F(ApnSettingsTest, aRoundTripWithTheSimulatedReceiverShowsTheNewApnInThePanel) {
  // The simulated receiver runs on the world's timers, so world.pass() decides when it connects,
  // stores and reports.
  world.receivers.setDevice(std::make_unique<KavoDevice>(
      QString::fromLatin1(KavoRepository::testDeviceName),
      std::make_unique<Kavo100Simulator>(world.timers), world.receivers.proxyDeps()));
  // The simulated receiver waits on the test's timers while it connects.
  bool connected = false;
  // The lambda captures nothing and takes pointers as parameters, which are kept in the
  // coroutine's frame. Captures would be gone once this statement ended, while the coroutine is
  // still suspended in connect().
  QCoro::Task<> connecting = [](KavoDevice* device, bool* out) -> QCoro::Task<> {
    *out = co_await device->connect();
  }(world.receivers.device(), &connected);
  // Connected, then its first APN and operator reports (operator 222/01).
  world.pass(RtkProxy::pollPeriod + 2000ms);
  ASSERT_TRUE(connected);
  auto page = openPage();
  EXPECT_EQ(page->presets().size(), 2);
  type(*page, QStringLiteral("internet"), QStringLiteral("u"), QStringLiteral("p"));
  page->save();
  // The receiver answers only after its store delay. The toast follows that answer, while the
  // panel waits for a later report, hence the second pass below.
  world.pass(Kavo100Simulator::apnStoreDelay + 200ms);
  EXPECT_EQ(world.toasts.toastText(), QStringLiteral("Operation successful"));
  world.pass(500ms);
  EXPECT_EQ(page->deviceApnText(), QStringLiteral("internet"));
  EXPECT_EQ(page->deviceUsernameText(), QStringLiteral("u"));
  EXPECT_EQ(page->devicePasswordText(), QString::fromLatin1(ApnSettingsController::passwordMask));
}

// Adds nothing to the fixture; it only groups the reader's tests under their own suite name.
class SimInfoTest : public ApnSettingsTest {};

// With a time-out T, the IMEI read goes out at once, the IMSI read between T - 100 ms and T + 100
// ms, and the APN read by 2T + 100 ms. A read that times out leaves its text at dashes and does
// not stop the next one.
TEST_F(SimInfoTest, aSilentReceiverIsAskedOneReadAfterTheOtherEachForTheTimeOut) {
  auto& simulator = world.connectReceiver();
  for (const char* name : {"IMEIGET", "IMSIGET", "APNGET"}) {
    simulator.setAnswer(QString::fromLatin1(name), Answer::silent);
  }
  SimInfoController sim(world.receivers);
  sim.onInit();
  world.drain();
  EXPECT_EQ(simulator.writtenNamed("IMEIGET").size(), 1);
  EXPECT_TRUE(simulator.writtenNamed("IMSIGET").isEmpty());
  world.pass(BaseRtkManager::defaultTimeout - 100ms);
  EXPECT_TRUE(simulator.writtenNamed("IMSIGET").isEmpty());
  world.pass(200ms);
  EXPECT_EQ(simulator.writtenNamed("IMSIGET").size(), 1);
  // Compared as a difference, since the APN may already have been read for reasons other than this
  // reader.
  const auto apnReadsBefore = simulator.writtenNamed("APNGET").size();
  world.pass(BaseRtkManager::defaultTimeout);
  EXPECT_EQ(simulator.writtenNamed("APNGET").size(), apnReadsBefore + 1);
  EXPECT_EQ(sim.imeiText(), QStringLiteral("--"));
  EXPECT_EQ(sim.imsiText(), QStringLiteral("--"));
}

// The IMSI read stays unanswered and 100 ms is well short of its time-out, so the single change
// signal can only be the IMEI's. An empty IMEI counts as an answer and signals as well, but is
// shown as dashes.
TEST_F(SimInfoTest, anImeiAnsweredAloneShowsAtOnceAndAnEmptyValueShowsDashes) {
  for (const QString& imei : {QStringLiteral("861234567890123"), QString()}) {
    auto& simulator = world.connectReceiver();
    simulator.setAnswer(QStringLiteral("IMEIGET"), Answer::replies,
                        {QStringLiteral("OV,IMEI,0,") + imei});
    simulator.setAnswer(QStringLiteral("IMSIGET"), Answer::silent);
    SimInfoController sim(world.receivers);
    QSignalSpy changed(&sim, &SimInfoController::changed);
    sim.onInit();
    world.pass(100ms);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sim.imeiText(), imei.isEmpty() ? QStringLiteral("--") : imei);
    EXPECT_EQ(sim.imsiText(), QStringLiteral("--"));
  }
}

// The registry must hand out the very object the page owns, and nothing once the page is gone, or
// a caller could be left with a dangling pointer.
TEST_F(SimInfoTest, theApnFormRegistersTheReaderForItsLifeAndItReadsOnce) {
  auto& simulator = reportingReceiver(QStringLiteral("OV,APN,0,internet,,"));
  auto page = openPage();
  const QString name = QString::fromLatin1(SimInfoController::registryName);
  EXPECT_EQ(world.registry.find(name), page->simInfo());
  world.pass(200ms);
  auto* sim = qobject_cast<SimInfoController*>(page->simInfo());
  ASSERT_NE(sim, nullptr);
  EXPECT_EQ(sim->imeiText(), QStringLiteral("861234567890123"));
  EXPECT_EQ(sim->imsiText(), QStringLiteral("222011234567890"));
  // Still one read after 200 ms: opening the page starts the reader once and nothing repeats it.
  EXPECT_EQ(simulator.writtenNamed("IMEIGET").size(), 1);
  page.reset();
  EXPECT_FALSE(world.registry.isRegistered(name));
  EXPECT_EQ(world.registry.find(name), nullptr);
}

}  // namespace
}  // namespace kavo::test
