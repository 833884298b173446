/*
 * Checks how the controller turns the camera's results into toasts, close requests and photo
 * signals. Each test builds a controller over a provider, while the fixture collects the toasts
 * and hands out file paths. `initialise` must succeed before a shot can be taken, and a failed
 * start asks the page to close. A failed shot stays silent and leaves the controller usable. The
 * last test runs the Qt provider and is skipped where a camera exists.
 */
#include "kavo/ui/coord/photo/CameraController.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FakeCameraProvider.h"
#include "kavo/ui/coord/photo/QtCameraProvider.h"
#include "support/TestTimeout.h"

namespace kavo {
namespace {

using test::FakeCameraProvider;

class CameraControllerTest : public ::testing::Test {
 protected:
  // The callbacks refer to the fixture, which outlives the controller; the tests declare the
  // provider first so that it does too.
  std::unique_ptr<CameraController> make(CameraProvider& provider) {
    return std::make_unique<CameraController>(CameraController::Deps{
        .provider = provider,
        .toast = [this](const QString& text) { toasts << text; },
        .capturePath = [this] { return dir.filePath(QStringLiteral("c%1.jpg").arg(next++)); }});
  }
  QTemporaryDir dir;
  // Numbers the files c0.jpg, c1.jpg and so on, so that no shot overwrites an earlier one.
  int next = 0;
  QStringList toasts;
};

TEST_F(CameraControllerTest, aFailedStartToastsItsDescriptionAndClosesThePage) {
  // Two codes with one outcome: the toast carries the description and not the code.
  for (const char* code : {"CameraAccessDenied", "CameraError"}) {
    toasts.clear();
    FakeCameraProvider provider;
    provider.startError = CameraError{QString::fromLatin1(code), QStringLiteral("denied here")};
    auto controller = make(provider);
    // The spy has to be in place before `initialise`, which reports the failure before it returns.
    QSignalSpy closing(controller.get(), &CameraController::closeRequested);
    controller->initialise();
    EXPECT_EQ(closing.size(), 1) << code;
    EXPECT_EQ(toasts, QStringList{"Error: denied here"}) << code;
  }
}

TEST_F(CameraControllerTest, noCameraAtAllIsAFailedStart) {
  FakeCameraProvider provider;
  provider.names.clear();
  auto controller = make(provider);
  QSignalSpy closing(controller.get(), &CameraController::closeRequested);
  controller->initialise();
  EXPECT_EQ(closing.size(), 1);
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_TRUE(toasts[0].startsWith("Error: "));
}

TEST_F(CameraControllerTest, theShutterBeforeTheCameraIsReadyTellsToSelectOne) {
  FakeCameraProvider provider;
  auto controller = make(provider);
  controller->takePicture();
  EXPECT_EQ(toasts, QStringList{"Error: select a camera first."});
  EXPECT_EQ(controller->messageBar(), "Error: select a camera first.");
  // The request stops in the controller and does not reach the provider.
  EXPECT_EQ(provider.captures, 0);
}

TEST_F(CameraControllerTest, eachShotGivesAFileAndAFailedOneGivesNothing) {
  FakeCameraProvider provider;
  auto controller = make(provider);
  QSignalSpy photos(controller.get(), &CameraController::photoCaptured);
  controller->initialise();
  ASSERT_TRUE(controller->ready());
  controller->takePicture();
  controller->takePicture();
  ASSERT_EQ(photos.size(), 2);
  EXPECT_TRUE(QFile::exists(photos[1].at(0).toString()));
  provider.captureFails = true;
  controller->takePicture();
  EXPECT_EQ(photos.size(), 2);
  EXPECT_TRUE(toasts.isEmpty());
  // The failed capture does not block the next one.
  provider.captureFails = false;
  controller->takePicture();
  EXPECT_EQ(photos.size(), 3);
}

TEST_F(CameraControllerTest, theRealProviderOnAMachineWithoutACameraClosesThePage) {
  QtCameraProvider provider;
  if (!provider.cameras().isEmpty()) GTEST_SKIP() << "this machine has a camera";
  auto controller = make(provider);
  QSignalSpy closing(controller.get(), &CameraController::closeRequested);
  controller->initialise();
  EXPECT_EQ(closing.size(), 1);
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_TRUE(toasts[0].startsWith("Error: "));
  EXPECT_FALSE(controller->ready());
}

}  // namespace
}  // namespace kavo
