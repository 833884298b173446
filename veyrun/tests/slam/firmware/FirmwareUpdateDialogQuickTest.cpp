// The update dialog's QML on the tool's real state, offscreen: its texts, a real tap on
// "Update", the progress while the package comes in, and the dialog gone when it fails.
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "slam/firmware/FirmwareToolFixture.h"

namespace veyrun {
namespace {

// Loads the dialog's QML into a real window on the fixture's dialog layer, so the tool under test
// and the visible dialog share one state.
class FirmwareUpdateDialogQuickTest : public test::FirmwareToolFixture {
 protected:
  void SetUp() override {
    test::FirmwareToolFixture::SetUp();
    view.resize(420, 640);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // The layer is handed to the engine before the source is loaded, so the QML finds it when its
    // bindings are first evaluated.
    FirmwareDialogLayer::provide(*view.engine(), dialogLayer);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_FIRMWARE_QML_DIR)).filePath("FirmwareUpdateDialog.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    // The click and the screenshot both need a window that is actually on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  // Looks an item up by its objectName; the result is null when the QML has no such item.
  [[nodiscard]] QQuickItem* item(const char* name) const {
    return view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
  }
  // The build tree's test-artifacts folder keeps what a person can look at.
  bool screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return view.grabWindow().save(QDir(folder).filePath(name + ".png"));
  }

  // As a member of the derived class the view is destroyed before the fixture's dialogLayer, which
  // its engine uses.
  QQuickView view;
};

// Sending stops after 60000 bytes of a request. That is enough for visible progress, and the stall
// then ends the download so that one run shows both the running dialog and its disappearance.
TEST_F(FirmwareUpdateDialogQuickTest, ShowsTheDownloadAndItsProgressAndGoesWhenItEnds) {
  server.faultFor = [](const test::SeenRequest& request) {
    return request.range == "bytes=0-101" ? test::ServeFault{}
                                          : test::ServeFault{.stallAfter = 60000};
  };
  auto tool = makeTool(SlamFirmwareType::pellar, release());
  EXPECT_FALSE(view.rootObject()->isVisible());
  tool->showUpdate();
  ASSERT_TRUE(test::waitUntil([&] { return view.rootObject()->isVisible(); }));
  EXPECT_EQ(item("firmwareUpdateTitle")->property("text").toString(), "Firmware");
  EXPECT_EQ(item("firmwareUpdateText")->property("text").toString(),
            "Downloading firmware. Please do not run the application in the background.");
  QQuickItem* button = item("firmwareUpdateButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->property("text").toString(), "Update");
  EXPECT_EQ(item("firmwareUpdateTopImage")->property("status").toInt(), 1);  // Image.Ready
  // mouseClick takes window coordinates, so the button's centre is mapped out of the button's own
  // system.
  const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
  QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
  // Progress above zero proves that the click reached the tool through the QML.
  ASSERT_TRUE(test::waitUntil([&] { return tool->progressValue() > 0.0; }, test::longWait));
  EXPECT_TRUE(tool->isDownloading());
  EXPECT_TRUE(screenshot("firmware_update_dialog_downloading"));
  ASSERT_TRUE(test::waitUntil([&] { return hooks.contains("fail"); }, test::longWait));
  // The hook can fire before the QML has followed the closed dialog, so the hiding is waited for.
  EXPECT_TRUE(test::waitUntil([&] { return !view.rootObject()->isVisible(); }));
  EXPECT_EQ(toasts.toastText(), "Failed to download firmware, please try again later");
}

}  // namespace
}  // namespace veyrun
