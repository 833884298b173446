// The second-generation command page against the sorvik emulator on 127.0.0.2: every control
// request as the scanner records it and its toast by the answer, the work buttons, the
// disabled SSD button and the device sheet's order and pick.
#include "DiagnosticsFixture.h"
#include "ui/debug/DebugSlamGen2Controller.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// A press runs from the page through the fixture's repository and device to an emulator, and its
// outcome is read back from the emulator's request log and from toastsShown.
class DebugSlamGen2Test : public test::DiagnosticsFixture {
 protected:
  void SetUp() override {
    test::DiagnosticsFixture::SetUp();
    // Built after the fixture's SetUp, because repository and connection are null pointers until
    // that has run.
    page = std::make_unique<DebugSlamGen2Controller>(DebugSlamGen2Deps{.repository = *repository,
                                                                       .connection = *connection,
                                                                       .toasts = toastService,
                                                                       .navigator = navigator});
  }
  void TearDown() override {
    // The page goes before the fixture's TearDown, which resets the repository the page was given.
    page.reset();
    test::DiagnosticsFixture::TearDown();
  }
  // The position counts the headings too, as pressItem takes an index into the whole list. The
  // kind is compared as well as the label because "WIFI设置" is both a heading and a button. A label
  // without a button gives -1.
  [[nodiscard]] static int indexOf(const QString& label) {
    const auto& all = DebugSlamGen2Controller::items();
    for (std::size_t index = 0; index < all.size(); ++index) {
      if (all[index].kind == DebugSlamGen2Controller::ItemKind::button &&
          QString::fromUtf8(all[index].label) == label) {
        return static_cast<int>(index);
      }
    }
    return -1;
  }
  // A sticky reply serves repeated requests: the shut-down test scripts one refusal and has it
  // answer two presses. Passing false scripts an answer that should not carry over to a later
  // step.
  void scriptSorvik(const QString& path, const QJsonObject& envelope, bool sticky = true) {
    auto reply = emulator::ScriptedReply::withEnvelope(envelope);
    reply.sticky = sticky;
    sorvik.script().add(path, reply);
  }
  // Presses the button and waits for its toast.
  QString press(const QString& label) {
    // The count is taken before the press, so a toast raised during pressItem itself is not
    // missed. Comparing counts instead of texts also recognises a second toast with the same
    // wording.
    const auto before = toastsShown.size();
    page->pressItem(indexOf(label));
    waitUntil([&] { return toastsShown.size() > before; }, test::longWait);
    // On a timeout the result is empty. Returning the last toast regardless would let an older
    // "Succeed!" pass for the answer to this press.
    return toastsShown.size() > before ? toastsShown.back() : QString();
  }

  std::unique_ptr<DebugSlamGen2Controller> page;
};

TEST(DebugSlamGen2ItemsTest, theTwentyFourItemsCarryTheirLabelsAndControlPairs) {
  const auto& all = DebugSlamGen2Controller::items();
  // The headings are counted here as well: six of the 24 entries are headings. The last index is
  // therefore 23, which the SSD test presses directly.
  ASSERT_EQ(all.size(), 24U);
  QStringList headings;
  for (const auto& item : all) {
    if (item.kind == DebugSlamGen2Controller::ItemKind::heading) {
      headings << QString::fromUtf8(item.label);
    }
  }
  EXPECT_EQ(headings,
            (QStringList{"WIFI设置", "工作控制", "电源控制", "电机控制", "Lidar控制", "SSD控制"}));
  // Each row is label, action type and parameter. The first row, 14 and 1, is what the next test
  // sees on the wire as action_type=14&param=1.
  const std::vector<std::tuple<QString, int, int>> pairs{
      {"关机", 14, 1},          {"强制运行且不记录", 14, 3}, {"停止运行,电机卸力", 14, 4},
      {"设备断电", 25, 6},      {"设备重启", 25, 11},        {"电机开始运行", 20, 1},
      {"电机卸力", 20, 2},      {"电机锁住", 20, 3},         {"电机测试运行", 20, 4},
      {"电机断电", 20, 6},      {"光栅对准", 20, 50},        {"打开lidar电源", 25, 1},
      {"关闭lidar电源", 25, 2},
  };
  for (const auto& [label, action, param] : pairs) {
    // Named, since clang 14 cannot capture a structured binding.
    const QString& wanted = label;
    // The search goes by label alone and takes the first match. That is enough here because the
    // one label shared with a heading, "WIFI设置", is not in the table.
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& item) {
      return QString::fromUtf8(item.label) == wanted;
    });
    // This has to stop the test, since the lines below dereference the iterator.
    ASSERT_NE(it, all.end()) << label.toStdString();
    EXPECT_EQ(it->action, DebugSlamGen2Controller::Action::control) << label.toStdString();
    EXPECT_EQ(it->actionType, action) << label.toStdString();
    EXPECT_EQ(it->param, param) << label.toStdString();
  }
  EXPECT_EQ(QString::fromUtf8(all.back().label), "格式化SSD");
  EXPECT_EQ(all.back().action, DebugSlamGen2Controller::Action::none);
}

TEST_F(DebugSlamGen2Test, shutDownSendsItsControlPairAndToastsByTheScannersAnswer) {
  const auto scanner = storedSorvik();
  repository->setCurrentDevice(scanner);
  ASSERT_TRUE(page->showsCommands());
  // Requests made while the scanner was being stored and selected lie before this mark and stay
  // out of the comparison.
  const auto from = sorvik.requests().size();
  EXPECT_EQ(press("关机"), "Succeed!");
  EXPECT_EQ(targetsOf(sorvik, "/sorvik/control_by_type", from),
            QStringList{"/sorvik/control_by_type?action_type=14&param=1"});

  // Until here the emulator gave its own answer, which counted as success. From now on the same
  // path is refused, for both presses that follow.
  scriptSorvik("/sorvik/control_by_type", refused("busy"));
  EXPECT_EQ(press("关机"), "Operation failed!");
  EXPECT_EQ(press("电机锁住"), "Operation failed!");
  // The log is still read from the first mark, so mid(1) drops the request already checked above.
  // The two that remain show that a refused command was sent once each and not repeated.
  EXPECT_EQ(targetsOf(sorvik, "/sorvik/control_by_type", from).mid(1),
            (QStringList{"/sorvik/control_by_type?action_type=14&param=1",
                         "/sorvik/control_by_type?action_type=20&param=3"}));
}

TEST_F(DebugSlamGen2Test, anUnreachableScannerToastsOperationFailedAndThePageGoesOn) {
  const auto scanner = storedSorvik();
  scanner->setIp(QStringLiteral("127.0.0.3"));
  repository->setCurrentDevice(scanner);
  EXPECT_EQ(press("设备重启"), "Operation failed!");
  EXPECT_TRUE(page->showsCommands());
}

TEST_F(DebugSlamGen2Test, theWorkButtonsToastSucceedOnlyForATrueResult) {
  const auto scanner = storedSorvik();
  repository->setCurrentDevice(scanner);
  EXPECT_EQ(press("开始工作"), "Succeed!");
  // Marked after the successful start, so that its requests are not counted against the button
  // that must send nothing.
  const auto from = sorvik.requests().size();
  // Recording a point is no operation of this generation: nothing is sent.
  EXPECT_EQ(press("记录控制点"), "Operation failed!");
  EXPECT_EQ(sorvik.requests().size(), from);

  // Both the start and the end are refused, and each has its own status answer, 0 and then 1. The
  // status replies are not sticky, so the one scripted for the start is not meant to answer for
  // the end.
  scriptSorvik("/slam/start_work", refused("no"));
  scriptSorvik("/slam/get_work_status", ok(QJsonObject{{"status", 0}}), false);
  EXPECT_EQ(press("开始工作"), "Operation failed!");
  scriptSorvik("/slam/end_work", refused("no"));
  scriptSorvik("/slam/get_work_status", ok(QJsonObject{{"status", 1}}), false);
  EXPECT_EQ(press("结束工作"), "Operation failed!");
}

TEST_F(DebugSlamGen2Test, theSsdButtonIsDisabledAndSendsNothing) {
  const auto scanner = storedSorvik();
  repository->setCurrentDevice(scanner);
  const QVariantList items = page->commandItems();
  ASSERT_EQ(items.size(), 24);
  EXPECT_EQ(items.back().toMap().value("label").toString(), "格式化SSD");
  EXPECT_FALSE(items.back().toMap().value("enabled").toBool());
  // An ordinary button is enabled in the same list, so the false above belongs to the SSD entry
  // and not to the page as a whole.
  EXPECT_TRUE(items.at(indexOf("关机")).toMap().value("enabled").toBool());
  const auto from = sorvik.requests().size();
  // Calling pressItem goes past the disabled button in the QML, so the controller itself has to
  // ignore the press.
  page->pressItem(23);
  // There is no event to wait for when nothing should happen, and press() would sit out its whole
  // timeout. A fixed pause gives a stray request or toast time to show up.
  QTest::qWait(300);
  EXPECT_TRUE(targetsOf(sorvik, "/sorvik/control_by_type", from).isEmpty());
  EXPECT_TRUE(toastsShown.isEmpty());
}

TEST_F(DebugSlamGen2Test, noCurrentOrAFirstGenerationScannerOffersNoCommand) {
  EXPECT_FALSE(page->showsCommands());
  EXPECT_EQ(page->deviceObject(), nullptr);
  repository->setCurrentDevice(storedPellar());
  // A first-generation scanner is still presented as the page's device; only its commands are
  // withheld.
  EXPECT_NE(page->deviceObject(), nullptr);
  EXPECT_FALSE(page->showsCommands());
  // The log watched is that of the pellar emulator, since a wrongly sent command would go to the
  // current scanner's address.
  const auto from = emulator.requests().size();
  page->pressItem(indexOf("关机"));
  QTest::qWait(200);
  EXPECT_TRUE(targetsOf(emulator, "/sorvik/control_by_type", from).isEmpty());
}

TEST_F(DebugSlamGen2Test, theSheetListsConnectedScannersFirstInStoreOrderAndPicksForTheApp) {
  const auto pellar = storedPellar();
  const auto second = storeScanner("PELLAR220400091", "PELLAR_0091", "127.0.0.4");
  const auto scanner = storedSorvik();
  const auto third = storeScanner("PELLAR220400092", "PELLAR_0092", "127.0.0.5");
  ASSERT_TRUE(pellar && second && scanner && third);
  const SlamDeviceList stored = store->deviceList();
  // The two are connected in the reverse of the order they were stored in, so the order of
  // connecting is not simply the order of storing.
  third->setConnectState(SlamConnectErrorState::connected);
  scanner->setConnectState(SlamConnectErrorState::connected);
  // Two passes over the stored list give the connected scanners first and the others after them,
  // with the store's order kept inside each group. The order comes from deviceList and is not
  // assumed from the calls above.
  QStringList expected;
  for (const auto& device : stored) {
    if (device->isConnected()) expected << *device->sn;
  }
  for (const auto& device : stored) {
    if (!device->isConnected()) expected << *device->sn;
  }
  page->openDeviceSheet();
  ASSERT_TRUE(page->sheetShown());
  QStringList shown;
  QStringList status;
  for (const auto& row : page->sheetRows()) {
    shown << row.toMap().value("sn").toString();
    status << row.toMap().value("status").toString();
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(status, (QStringList{"在线", "在线", "离线", "离线"}));
  // The same order every time.
  page->closeDeviceSheet();
  page->openDeviceSheet();
  QStringList again;
  for (const auto& row : page->sheetRows()) again << row.toMap().value("sn").toString();
  EXPECT_EQ(again, expected);

  // Row 0 is expected.first(), a connected scanner. The pick has to close the sheet and change the
  // repository's current device, not just the page's own idea of it.
  page->pickDevice(0);
  EXPECT_FALSE(page->sheetShown());
  EXPECT_EQ(repository->currentDevice()->sn, expected.first());
  EXPECT_EQ(page->deviceObject(), repository->currentDevice().get());
}

}  // namespace
}  // namespace veyrun
