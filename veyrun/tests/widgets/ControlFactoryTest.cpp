#include "widgets/ControlFactory.h"

#include <QPointer>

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
  ControlFactory factory{{.pageHeaderGuard = pageGuard,
                          .slamSettingGuard = slamGuard,
                          .navigator = navigator,
                          .toasts = toasts,
                          .opener = opener}};
};

TEST_F(ControlFactoryTest, disabledStepperTipsThroughTheToastLayer) {
  QObject page;
  NumberStepController* step = factory.numberStep("2.0", false, "Stop the scan first", &page);
  step->plus();
  EXPECT_TRUE(toasts.toastVisible());
  EXPECT_EQ(toasts.toastText(), QString("Stop the scan first"));
  EXPECT_EQ(step->text(), QString("2.0"));
  timers.advance(ToastService::shortDuration);
  EXPECT_FALSE(toasts.toastVisible());

  NumberStepController madeInCpp("1.0", false, "locked");
  factory.showTipsOf(madeInCpp);
  madeInCpp.minus();
  EXPECT_EQ(toasts.toastText(), QString("locked"));
}

TEST_F(ControlFactoryTest, workPageHeaderHasItsOwnGuard) {
  QObject page;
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
    QObject page;
    header = factory.pageHeader(&page);
    browser = factory.browser("https://agreements.veyrun.invalid/", "Title", &page);
    ASSERT_TRUE(header && browser);
    EXPECT_EQ(header->parent(), &page);
  }
  EXPECT_TRUE(header.isNull());
  EXPECT_TRUE(browser.isNull());
}

}  // namespace
}  // namespace veyrun
