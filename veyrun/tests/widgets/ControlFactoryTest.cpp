/*
 * Checks how ControlFactory wires the controllers it makes to the services it was given: stepper
 * tips reach the toast layer, back presses pop routes from the navigator, and the work page header
 * uses a guard of its own. Each controller becomes a child of the QObject passed in and is deleted
 * with it. Time moves only through the manual timers.
 */
#include "widgets/ControlFactory.h"

#include <QPointer>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "route/Navigator.h"
#include "route/Routes.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "widgets/BackGuard.h"
#include "widgets/UrlOpener.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

class NoOpener final : public UrlOpener {
 public:
  bool open(const QUrl&) override { return false; }
};

class ControlFactoryTest : public ::testing::Test {
 protected:
  // Registrations are static and outlive a test, so they are cleared both before and after. Each
  // name is registered before it is pushed, and every test starts with three routes on the stack.
  ControlFactoryTest() {
    Routes::clearRegistrations();
    for (const char* name : {"/", "/login", "/about"}) {
      Routes::registerPage(name, {QUrl("qrc:/test/Page.qml"), {}});
      navigator.pushNamed(name);
    }
  }
  ~ControlFactoryTest() override { Routes::clearRegistrations(); }

  test::TempFolders folders;
  test::ManualTimerSource timers;
  BackGuard pageGuard{timers};
  BackGuard slamGuard{timers};
  Navigator navigator;
  ToastService toasts{timers};
  NoOpener opener;
  // Declared last because it refers to the members above: it is built after them and destroyed
  // before them.
  ControlFactory factory{{.pageHeaderGuard = pageGuard,
                          .slamSettingGuard = slamGuard,
                          .navigator = navigator,
                          .toasts = toasts,
                          .opener = opener}};
};

TEST_F(ControlFactoryTest, disabledStepperTipsThroughTheToastLayer) {
  QObject page;
  NumberStepController* step = factory.numberStep("2.0", false, "Stop the scan first", &page);
  // A disabled stepper keeps its text and only sends its tip, which the factory has connected to
  // the toasts.
  step->plus();
  EXPECT_TRUE(toasts.toastVisible());
  EXPECT_EQ(toasts.toastText(), QString("Stop the scan first"));
  EXPECT_EQ(step->text(), QString("2.0"));
  timers.advance(ToastService::shortDuration);
  EXPECT_FALSE(toasts.toastVisible());

  NumberStepController madeInCpp("1.0", false, "locked");
  // A controller made without the factory has no link to the toasts until this call connects it.
  factory.showTipsOf(madeInCpp);
  madeInCpp.minus();
  EXPECT_EQ(toasts.toastText(), QString("locked"));
}

TEST_F(ControlFactoryTest, workPageHeaderHasItsOwnGuard) {
  QObject page;
  // Both presses come at the same moment. With one shared guard the second would be dropped and
  // two routes would be left; with two guards, three routes minus two leaves one.
  factory.pageHeader(&page)->back();
  factory.slamSettingHeader(&page)->back();
  EXPECT_EQ(navigator.routes().size(), 1U);
  EXPECT_TRUE(pageGuard.isBusy());
  EXPECT_TRUE(slamGuard.isBusy());
  timers.advance(1s);
  EXPECT_FALSE(pageGuard.isBusy());
}

TEST_F(ControlFactoryTest, controllersGoWithTheirOwner) {
  QPointer<QObject> header;
  QPointer<QObject> browser;
  {
    // Leaving the block destroys the page and, through QObject parenting, its children; the
    // QPointers then turn null by themselves.
    QObject page;
    header = factory.pageHeader(&page);
    browser = factory.browser("https://agreements.veyrun.invalid/", "Title", &page);
    ASSERT_TRUE(header && browser);
    EXPECT_EQ(header->parent(), &page);
  }
  EXPECT_TRUE(header.isNull());
  EXPECT_TRUE(browser.isNull());
}

// The web page route's argument: what the browser shows of each shape of it.
TEST_F(ControlFactoryTest, webViewReadsTheRouteArgument) {
  struct Case {
    const char* name;
    QVariant argument;
    QString url;
    QString title;
  };
  // A missing key or an argument that is not a map gives empty text, yet still a controller. A
  // bare address string is not taken as the url.
  const Case cases[] = {
      {"both", QVariantMap{{"url", "https://agreements.veyrun.invalid/"}, {"title", "Terms"}},
       "https://agreements.veyrun.invalid/", "Terms"},
      {"no title", QVariantMap{{"url", "https://agreements.veyrun.invalid/"}},
       "https://agreements.veyrun.invalid/", ""},
      {"not a map", QVariant(QStringLiteral("https://agreements.veyrun.invalid/")), "", ""},
      {"none", QVariant(), "", ""},
  };
  for (const Case& c : cases) {
    QObject page;
    const BrowserController* browser = factory.webView(c.argument, &page);
    ASSERT_TRUE(browser) << c.name;
    EXPECT_EQ(browser->url(), c.url) << c.name;
    EXPECT_EQ(browser->title(), c.title) << c.name;
    EXPECT_EQ(browser->parent(), &page) << c.name;
  }
}

}  // namespace
}  // namespace veyrun
