// The job configuration on the shell's dialog layer: a start waiting for it always hears of its
// end, when the dialogs go while it is open and when another dialog takes its place.
#include <memory>
#include <optional>

#include <QPointer>

#include <gtest/gtest.h>

#include "ui/slam/ShellSlamWorkDialogs.h"
#include "ui/slam/SlamJobConfigController.h"
#include "ui/slam/WorkScreenFixture.h"
#include "utils/Detached.h"
#include "widgets/dialog/BaseDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"

namespace veyrun {
namespace {

enum class End { dialogsGo, anotherDialog };

struct EndRow {
  const char* name;
  End end;
};

class ShellSlamWorkDialogsTest : public test::WorkScreenFixture,
                                 public ::testing::WithParamInterface<EndRow> {
 protected:
  void SetUp() override {
    test::WorkScreenFixture::SetUp();
    useModel(test::quillonModel);
  }
  void TearDown() override {
    dialogs.reset();
    test::WorkScreenFixture::TearDown();
  }

  // A start that waits for the operator's choice; `held` stays in its frame until it ends.
  static QCoro::Task<> waitForChoice(SlamWorkDialogs& shown, QPointer<SlamDevice> device,
                                     std::shared_ptr<int> held, bool& ended) {
    static_cast<void>(held);
    const auto chosen = co_await shown.askJobConfig(std::move(device));
    static_cast<void>(chosen);
    ended = true;
  }

  QmlDialogLayer layer;
  std::unique_ptr<ShellSlamWorkDialogs> dialogs = std::make_unique<ShellSlamWorkDialogs>(
      [this] { return &layer; }, [this]() -> Preferences& { return prefs; });
};

TEST_P(ShellSlamWorkDialogsTest, aWaitingStartHearsTheEndOfTheConfiguration) {
  const auto held = std::make_shared<int>(0);
  bool ended = false;
  detach(waitForChoice(*dialogs, device.get(), held, ended));
  ASSERT_NE(dialogs->jobConfig(), nullptr) << "the configuration is on screen";
  ASSERT_NE(layer.dialog(), nullptr);

  switch (GetParam().end) {
    case End::dialogsGo:
      dialogs.reset();
      // The start ends with the dialogs, its frame and what it holds released.
      EXPECT_TRUE(test::waitUntil([&] { return held.use_count() == 1; }))
          << "the waiting start never resumed";
      EXPECT_FALSE(ended) << "the start ran on after its dialogs went";
      break;
    case End::anotherDialog: {
      BaseDialogOptions notice;
      notice.title = QStringLiteral("Battery");
      layer.showDirect(std::make_unique<BaseDialog>(std::move(notice)));
      EXPECT_TRUE(test::waitUntil([&] { return ended; }))
          << "the replaced configuration never ended the wait";
      EXPECT_TRUE(test::waitUntil([&] { return dialogs->jobConfig() == nullptr; }));
      // The next start shows the configuration again.
      bool again = false;
      detach(waitForChoice(*dialogs, device.get(), held, again));
      EXPECT_NE(dialogs->jobConfig(), nullptr) << "the next start was refused";
      if (auto* open = dialogs->jobConfig()) open->dismiss();
      EXPECT_TRUE(test::waitUntil([&] { return again; }));
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ShellSlamWorkDialogsTest,
                         ::testing::Values(EndRow{"dialogsGoWhileOpen", End::dialogsGo},
                                           EndRow{"anotherDialogTakesItsPlace",
                                                  End::anotherDialog}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
