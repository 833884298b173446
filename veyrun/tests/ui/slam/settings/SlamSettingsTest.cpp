// The work page settings menu's page area and its rename dialog: names checked by their
// UTF-16 length, written through the real device store and table, shown by the work page's
// controller; a refused write keeps the dialog with a toast.
#include <gtest/gtest.h>

#include "common/database/DatabaseDeviceTable.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "ui/slam/WorkScreenFixture.h"
#include "ui/slam/settings/DeviceRenameController.h"
#include "ui/slam/settings/SlamSettingsController.h"

namespace veyrun {
namespace {

// These two texts are compared whole with what the controller returns, so any change to the
// wording there, even in spacing, fails the tests below.
const QString emptyMessage = "The device name can't be empty";
const QString lengthMessage = "Length of the device's alias name should be 2 ~20";

// The chosen page is shared by all controllers rather than held in one, so a menu opened later
// starts where the last one was left. The button of the current page is the disabled one.
TEST(SlamSettingsControllerTest, theMenuReopensOnTheLastPageAndDisablesItsButton) {
  // Shared state may be left over from another test in the same process, so the test sets a known
  // start before it builds a controller.
  SlamSettingsController::resetForTests();
  {
    SlamSettingsController first;
    EXPECT_EQ(first.page(), SlamSettingsController::regularPage);
    EXPECT_FALSE(first.isPageEnabled(0));
    EXPECT_TRUE(first.isPageEnabled(2));
    int changes = 0;
    QObject::connect(&first, &SlamSettingsController::pageChanged, [&] { ++changes; });
    // Of these four calls only the first counts: the second asks for the page already shown, and 3
    // and -1 are out of range. The page stays on Wi-Fi and the signal fires once.
    first.toPage(SlamSettingsController::wifiPage);
    first.toPage(SlamSettingsController::wifiPage);
    first.toPage(3);
    first.toPage(-1);
    EXPECT_EQ(first.page(), SlamSettingsController::wifiPage);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(first.isPageEnabled(2));
    EXPECT_TRUE(first.isPageEnabled(0));
  }
  // The first controller is already destroyed here, so the page can't have come from a living
  // instance.
  SlamSettingsController reopened;
  EXPECT_EQ(reopened.page(), SlamSettingsController::wifiPage);
  // The reset also reaches a controller that is still alive, and it leaves the regular page for
  // the tests that follow.
  SlamSettingsController::resetForTests();
  EXPECT_EQ(reopened.page(), SlamSettingsController::regularPage);
}

TEST(DeviceRenameRulesTest, namesAreCheckedByTheirUtf16Length) {
  // One character outside the basic plane: four bytes in UTF-8, but a surrogate pair in a QString,
  // so its size is 2 and it meets the minimum length alone.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  ASSERT_EQ(emoji.size(), 2);
  // An empty message means the name is accepted. At the upper end ten emoji give 10 x 2 = 20 units
  // and pass, while one more letter makes 21 and is refused, though a reader sees only 11
  // characters.
  struct Case {
    QString name;
    std::optional<QString> message;
  } cases[] = {
      {"", emptyMessage},
      {"a", lengthMessage},
      {"ab", std::nullopt},
      {emoji, std::nullopt},
      {QString(20, 'x'), std::nullopt},
      {emoji.repeated(10), std::nullopt},
      {QString(21, 'x'), lengthMessage},
      {emoji.repeated(10) + "a", lengthMessage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceRenameController::validationError(c.name), c.message) << c.name.toStdString();
  }
}

// Answers each request at once with a default reply, so the uploader that the store needs can be
// built without a network.
struct RenameSilentCloud : CloudHttpClient {
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

class DeviceRenameTest : public test::WorkScreenFixture {
 protected:
  // The row has to be in the table before the list is updated, because the store is then asked for
  // the device by its serial. The page is opened last, when the device is set.
  void SetUp() override {
    WorkScreenFixture::SetUp();
    useModel(test::quillonModel);
    // A fatal assertion in a called function only leaves that function, so the failure has to be
    // checked here to stop the setup.
    ASSERT_FALSE(HasFatalFailure());
    const QString serial = QString::fromLatin1(test::quillonModel.serial);
    ASSERT_TRUE(test::await(table.saveDevice({{"sn", serial},
                                              {"ssid", test::quillonModel.ssid},
                                              {"name", "Old name"},
                                              {"password", "wifi-secret"}}))
                    .has_value());
    ASSERT_TRUE(test::await(store.updateDeviceList()).has_value());
    device = store.findDeviceBySn(serial);
    ASSERT_TRUE(device);
    device->setIp(QStringLiteral("127.0.0.1"));
    openPage();
    // Waiting for the old name in the header makes sure that a later change there comes from the
    // rename.
    ASSERT_TRUE(test::waitUntil([&] { return page->deviceName() == "Old name"; }));
  }
  // Starts with the name in the page header and writes through the store to the fixture's device,
  // so a confirm takes the whole path to the table.
  std::unique_ptr<DeviceRenameController> dialog() {
    return std::make_unique<DeviceRenameController>(
        page->deviceName(), DeviceRenameController::storeWriter(store, device), toasts);
  }
  // Reads the table itself, not the device object. A failed query and a missing row both give an
  // empty string.
  [[nodiscard]] QString storedName() {
    const auto rows = test::await(table.findDeviceByKeyValueToAll(device->sn.value_or("")));
    return rows && !rows->isEmpty() ? rows->first().value("name").toString() : QString();
  }

  // Members are built in this order and destroyed in reverse. The uploader refers to the cloud,
  // and the store to the table wrapper and the uploader, so the store must stay last.
  DatabaseDeviceTable deviceTable{table};
  RenameSilentCloud cloud;
  DeviceInfoUploader uploader{infoList, cloud};
  SlamDeviceStore store{deviceTable,
                        [this](const BaseSlamDevice& record) {
                          return SlamControllerFactory::createController(record, context);
                        },
                        uploader};
};

TEST_F(DeviceRenameTest, aValidNameReachesTheTableAndTheWorkPageHeader) {
  auto rename = dialog();
  EXPECT_EQ(rename->name(), "Old name");
  int closed = 0;
  QObject::connect(rename.get(), &DeviceRenameController::done, [&] { ++closed; });
  // The field is only checked on confirm; a refused name never reaches the table.
  rename->setName("X");
  EXPECT_EQ(rename->errorText(), QString());
  rename->confirm();
  EXPECT_EQ(rename->errorText(), lengthMessage);
  rename->setName("");
  rename->confirm();
  EXPECT_EQ(rename->errorText(), emptyMessage);
  EXPECT_EQ(storedName(), "Old name");
  EXPECT_EQ(closed, 0);

  // Texts that look like SQL stay a bound value.
  const QString name = "Hall'); DROP--";
  // Fourteen units long, so it passes the length rule and really reaches the table.
  rename->setName(name);
  rename->confirm();
  // The write is a coroutine, so the table and the device are only checked once the dialog has
  // reported that it is done.
  ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
  EXPECT_EQ(rename->errorText(), QString());
  EXPECT_EQ(storedName(), name);
  EXPECT_EQ(device->name, std::optional<QString>(name));
  EXPECT_TRUE(test::waitUntil([&] { return page->deviceName() == name; }));
  EXPECT_TRUE(toasts.shown.isEmpty());
}

TEST_F(DeviceRenameTest, confirmingUnchangedWritesTheSameNameAgain) {
  int writes = 0;
  // Registered after the setup has saved its row, so that save is not counted.
  Subscription watch = table.addListener([&] { ++writes; });
  auto rename = dialog();
  int closed = 0;
  QObject::connect(rename.get(), &DeviceRenameController::done, [&] { ++closed; });
  rename->confirm();
  ASSERT_TRUE(test::waitUntil([&] { return closed == 1; }));
  EXPECT_EQ(storedName(), "Old name");
  // The saved text is the same before and after, so only the table's notification proves a write.
  // The test asks for at least one and leaves the exact number open.
  EXPECT_GE(writes, 1);
}

TEST_F(DeviceRenameTest, aRefusedWriteKeepsTheDialogOpenWithAToast) {
  int attempts = 0;
  // This writer refuses in place of the store, so the failure comes without touching the table.
  DeviceRenameController rename(
      "Old name",
      [&](QString) -> QCoro::Task<bool> {
        ++attempts;
        co_return false;
      },
      toasts);
  int closed = 0;
  QObject::connect(&rename, &DeviceRenameController::done, [&] { ++closed; });
  rename.setName("New name");
  rename.confirm();
  // The done signal must not come here, so the end of the write is seen by the busy flag. The
  // attempt count then proves that the writer was really called.
  ASSERT_TRUE(test::waitUntil([&] { return !rename.busy(); }));
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(toasts.shown, QStringList{"Operation failed!"});
  EXPECT_EQ(rename.name(), "New name");
}

}  // namespace
}  // namespace veyrun
