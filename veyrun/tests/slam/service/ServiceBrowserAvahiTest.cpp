#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "slam/service/AvahiDnsSdBrowser.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;
using ::testing::UnorderedElementsAre;

void stopProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// A private system bus for the whole test process: the D-Bus library reads the
// bus address once per process, so it must not change from test to test.
class PrivateBus {
 public:
  PrivateBus() {
    for (const char* program : {"dbus-daemon", "avahi-daemon", "avahi-publish"}) {
      if (QStandardPaths::findExecutable(program).isEmpty()) {
        problem = QStringLiteral("%1 is not installed").arg(program);
        return;
      }
    }
    if (!folder.isValid()) {
      problem = "no temporary folder";
      return;
    }
    address = "unix:path=" + folder.filePath("system_bus");
    write("bus.conf", QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)")
                          .arg(address));
    // Loopback only, so no announcement leaves the machine.
    write("avahi.conf", QStringLiteral("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                       "enable-dbus=yes\n[wide-area]\nenable-wide-area=no\n"
                                       "[publish]\npublish-workstation=no\npublish-hinfo=no\n"));
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", address);
    // The code under test reaches the daemon through the same variable.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    bus.setProcessEnvironment(environment);
    bus.setProcessChannelMode(QProcess::MergedChannels);
    bus.start("dbus-daemon",
              {"--config-file=" + folder.filePath("bus.conf"), "--nofork", "--nopidfile"});
    if (!waitUntil([&] { return QFile::exists(folder.filePath("system_bus")); })) {
      problem = "dbus-daemon did not start: " + QString::fromUtf8(bus.readAll());
    }
  }
  ~PrivateBus() { stopProcess(bus); }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  [[nodiscard]] const QString& whyNot() const { return problem; }
  [[nodiscard]] const QProcessEnvironment& env() const { return environment; }
  [[nodiscard]] QString avahiConfig() const { return folder.filePath("avahi.conf"); }

 private:
  void write(const QString& name, const QString& text) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
      problem = "cannot write " + name;
    }
  }

  QTemporaryDir folder;
  QString address;
  QString problem;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QProcess bus;
};

// An avahi-daemon on the private bus and the services a test announces through it.
// Runs as root only (the daemon's files); the daemon's pid file is machine-wide.
class PrivateAvahi {
 public:
  explicit PrivateAvahi(const PrivateBus& bus) : bus(bus) {
    QObject::connect(&daemon, &QProcess::readyRead, &daemon,
                     [this] { daemonLog += daemon.readAll(); });
    if (bus.whyNot().isEmpty()) startDaemon();
  }
  ~PrivateAvahi() {
    for (const auto& publisher : publishers) stopProcess(*publisher);
    stopProcess(daemon);
  }
  PrivateAvahi(const PrivateAvahi&) = delete;
  PrivateAvahi& operator=(const PrivateAvahi&) = delete;

  [[nodiscard]] QString whyNot() const {
    if (!bus.whyNot().isEmpty()) return bus.whyNot();
    return daemonLog.contains("Server startup complete")
               ? QString()
               : "avahi-daemon did not start: " + QString::fromUtf8(daemonLog);
  }

  void startDaemon() {
    daemonLog.clear();
    daemon.setProcessEnvironment(bus.env());
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start("avahi-daemon",
                 {"-f", bus.avahiConfig(), "--no-drop-root", "--no-chroot", "--no-rlimits"});
    waitUntil([&] { return daemonLog.contains("Server startup complete"); }, test::longWait);
  }
  void stopDaemon() { stopProcess(daemon); }

  // Announces a service until `unpublish` (or the end of the test).
  QProcess& publish(const QString& name, quint16 port, const QStringList& txt) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(bus.env());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start("avahi-publish",
                   QStringList{"-s", name, "_slam._tcp", QString::number(port)} + txt);
    QProcess& started = *process;
    publishers.push_back(std::move(process));
    return started;
  }
  void unpublish(QProcess& publisher) { stopProcess(publisher); }

 private:
  const PrivateBus& bus;
  QProcess daemon;
  QByteArray daemonLog;
  std::vector<std::unique_ptr<QProcess>> publishers;
};

class ServiceBrowserAvahiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus = std::make_unique<PrivateBus>(); }
  static void TearDownTestSuite() { bus.reset(); }

  void SetUp() override {
    avahi = std::make_unique<PrivateAvahi>(*bus);
    if (!avahi->whyNot().isEmpty()) {
      GTEST_SKIP() << "no private avahi-daemon: " << avahi->whyNot().toStdString();
    }
    browser = std::make_unique<AvahiDnsSdBrowser>();
    QObject::connect(browser.get(), &ServiceBrowser::serviceFound,
                     [this](const DiscoveredService& service) { found.push_back(service); });
    QObject::connect(browser.get(), &ServiceBrowser::serviceLost,
                     [this](const DiscoveredService& service) { lost.push_back(service); });
  }
  void TearDown() override {
    browser.reset();
    avahi.reset();
  }

  [[nodiscard]] static QString uniqueSerial() {
    return "PELLAR" + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
  }
  [[nodiscard]] int foundCount(const QString& name) const {
    return static_cast<int>(std::count_if(
        found.begin(), found.end(), [&](const auto& service) { return service.name == name; }));
  }

  static std::unique_ptr<PrivateBus> bus;
  std::unique_ptr<PrivateAvahi> avahi;
  std::unique_ptr<AvahiDnsSdBrowser> browser;
  std::vector<DiscoveredService> found;
  std::vector<DiscoveredService> lost;
};

std::unique_ptr<PrivateBus> ServiceBrowserAvahiTest::bus;

TEST_F(ServiceBrowserAvahiTest, resolvesAnAnnouncedServiceWithItsPortAndRawTxt) {
  const QString serial = uniqueSerial();
  avahi->publish(serial, 19700, {"ips=127.0.0.1,127.0.0.2", "flag", QStringLiteral("note=\u00e9")});

  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());

  ASSERT_TRUE(waitUntil([&] { return foundCount(serial) == 1; }, test::longWait));
  const auto service =
      *std::find_if(found.begin(), found.end(), [&](const auto& s) { return s.name == serial; });
  EXPECT_EQ(service.type, "_slam._tcp");
  EXPECT_EQ(service.port, 19700);
  EXPECT_THAT(service.txt,
              UnorderedElementsAre("ips=127.0.0.1,127.0.0.2", "flag", "note=\xc3\xa9"));
  EXPECT_TRUE(lost.empty());
}

TEST_F(ServiceBrowserAvahiTest, aServiceThatStopsAnnouncingIsLostWithWhatWasKnown) {
  const QString serial = uniqueSerial();
  QProcess& publisher = avahi->publish(serial, 19711, {"ips=127.0.0.1"});
  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());
  ASSERT_TRUE(waitUntil([&] { return foundCount(serial) == 1; }, test::longWait));

  avahi->unpublish(publisher);

  ASSERT_TRUE(waitUntil([&] { return !lost.empty(); }, test::longWait));
  EXPECT_EQ(lost.front().name, serial);
  EXPECT_EQ(lost.front().port, 19711);
}

TEST_F(ServiceBrowserAvahiTest, stopSilencesTheBrowseAndANewBrowseFindsPresentServicesAnew) {
  const QString first = uniqueSerial();
  avahi->publish(first, 19700, {"ips=127.0.0.1"});
  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());
  ASSERT_TRUE(waitUntil([&] { return foundCount(first) == 1; }, test::longWait));

  browser->stop();
  const QString second = uniqueSerial();
  QProcess& publisher = avahi->publish(second, 19700, {"ips=127.0.0.1"});
  EXPECT_FALSE(waitUntil([&] { return foundCount(second) > 0; }, 1500ms));
  avahi->unpublish(publisher);
  EXPECT_FALSE(waitUntil([&] { return !lost.empty(); }, 500ms));

  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());
  EXPECT_TRUE(waitUntil([&] { return foundCount(first) == 2; }, test::longWait));
}

TEST_F(ServiceBrowserAvahiTest, aDaemonThatRestartsIsFoundAgainAtTheNextBrowse) {
  const QString serial = uniqueSerial();
  avahi->publish(serial, 19700, {"ips=127.0.0.1"});
  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());
  ASSERT_TRUE(waitUntil([&] { return foundCount(serial) == 1; }, test::longWait));

  avahi->stopDaemon();
  // The browser lets go of the lost daemon on its own; nothing else is reported.
  waitUntil([] { return false; }, 300ms);
  avahi->startDaemon();
  ASSERT_TRUE(avahi->whyNot().isEmpty()) << avahi->whyNot().toStdString();
  // avahi-publish ends with the daemon it registered with.
  avahi->publish(serial, 19700, {"ips=127.0.0.1"});

  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());
  EXPECT_TRUE(waitUntil([&] { return foundCount(serial) == 2; }, test::longWait));
}

TEST_F(ServiceBrowserAvahiTest, browseFailsWhileNoDaemonAnswers) {
  avahi->stopDaemon();

  const auto result = browser->browse("_slam._tcp");

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, BrowseError::DaemonUnavailable);
}

}  // namespace
}  // namespace veyrun
