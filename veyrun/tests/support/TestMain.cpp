#include <QGuiApplication>

#include <gmock/gmock.h>

// Every test binary runs with a Qt application so that event loops, queued
// calls and QCoro waits work; the platform is chosen by QT_QPA_PLATFORM.
int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  // Test discovery runs the binary outside CTest's environment too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setOrganizationName("veyrun-tests");
  QCoreApplication::setApplicationName("veyrun-tests");
  return RUN_ALL_TESTS();
}
