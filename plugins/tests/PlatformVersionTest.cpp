/*
 * Checks the platform texts with two tables of injected versions and one comparison against the
 * running system. The Windows table drives windowsText through a predicate, so it needs no
 * Windows; the Linux table feeds release strings directly. The last test compares current() with
 * the kernel version Qt reports.
 */
#include "PlatformVersion.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace veyrun::plugins {
namespace {

struct WindowsCase {
  const char* name;
  unsigned major;
  unsigned minor;
  const char* text;
};

class WindowsVersionTest : public ::testing::TestWithParam<WindowsCase> {};

TEST_P(WindowsVersionTest, namesTheClassOfTheRunningVersion) {
  const auto [name, major, minor, text] = GetParam();
  // The system's "at least" check, answered for an injected running version.
  const auto isAtLeast = [major = major, minor = minor](unsigned wantMajor, unsigned wantMinor) {
    // The major number decides first and the minor one counts only on a tie: 11.0 meets 10.0,
    // while 6.3 meets 6.2 but not 10.0.
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
  };
  EXPECT_EQ(PlatformVersion::windowsText(isAtLeast), text);
}

// The rows lie on both sides of the thresholds: 6.2 and 6.3 share "8", and 6.0 falls below the
// lowest check, which leaves only the name and its blank.
INSTANTIATE_TEST_SUITE_P(Versions, WindowsVersionTest,
                         ::testing::Values(WindowsCase{"v11", 11, 0, "Windows 10+"},
                                           WindowsCase{"v10", 10, 0, "Windows 10+"},
                                           WindowsCase{"v63", 6, 3, "Windows 8"},
                                           WindowsCase{"v62", 6, 2, "Windows 8"},
                                           WindowsCase{"v61", 6, 1, "Windows 7"},
                                           WindowsCase{"v60", 6, 0, "Windows "},
                                           WindowsCase{"v51", 5, 1, "Windows "}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LinuxCase {
  const char* release;
  const char* text;
};

class LinuxVersionTest : public ::testing::TestWithParam<LinuxCase> {};

TEST_P(LinuxVersionTest, keepsMajorAndMinorOfTheKernelRelease) {
  EXPECT_EQ(PlatformVersion::linuxText(GetParam().release), GetParam().text);
}

// "6.10" shows that the minor number is read to its last digit. "6" stops at the missing dot,
// while "6." gets past it and finds no minor digits.
INSTANTIATE_TEST_SUITE_P(Releases, LinuxVersionTest,
                         ::testing::Values(LinuxCase{"6.1.0-18-amd64", "Linux 6.1"},
                                           LinuxCase{"5.15.146.1-microsoft", "Linux 5.15"},
                                           LinuxCase{"6.10", "Linux 6.10"},
                                           LinuxCase{"6", "Linux "}, LinuxCase{"6.", "Linux "},
                                           LinuxCase{"", "Linux "},
                                           LinuxCase{"custom-6.1", "Linux "}));

TEST(PlatformVersionTest, currentNamesTheRunningKernel) {
  const auto kernel = QRegularExpression(R"(^(\d+)\.(\d+))").match(QSysInfo::kernelVersion());
  // Without a match both captures would be empty and the expected text would be "Linux .".
  ASSERT_TRUE(kernel.hasMatch()) << QSysInfo::kernelVersion().toStdString();
  EXPECT_EQ(PlatformVersion::current(),
            ("Linux " + kernel.captured(1) + "." + kernel.captured(2)).toStdString());
}

}  // namespace
}  // namespace veyrun::plugins
