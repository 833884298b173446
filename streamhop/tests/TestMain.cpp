#include <QCoreApplication>

#include <gtest/gtest.h>

// The relay is a console program: its tests run under a QCoreApplication, not a GUI one.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
