/*
 * Runs the Avahi browser against a real daemon on a private bus, with services announced by
 * separate processes. The bus is shared by the suite, while each test gets a fresh daemon and
 * browser. The browser's signals append to `found` and `lost`, and the tests wait on these lists.
 * They are not emptied during a test, so a second report of the same service shows as a higher
 * count.
 */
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
#include "slam/service/PrivateAvahi.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;
using ::testing::UnorderedElementsAre;

using test::PrivateAvahi;
using test::PrivateBus;

class ServiceBrowserAvahiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus = std::make_unique<PrivateBus>(); }
  static void TearDownTestSuite() { bus.reset(); }

  void SetUp() override {
    avahi = std::make_unique<PrivateAvahi>(*bus);
    if (!avahi->whyNot().isEmpty()) {
      // Skipping here keeps the test body from running with a null browser; `TearDown` still runs
      // and copes with that.
      GTEST_SKIP() << "no private avahi-daemon: " << avahi->whyNot().toStdString();
    }
    browser = std::make_unique<AvahiDnsSdBrowser>();
    QObject::connect(browser.get(), &ServiceBrowser::serviceFound,
                     [this](const DiscoveredService& service) { found.push_back(service); });
    QObject::connect(browser.get(), &ServiceBrowser::serviceLost,
                     [this](const DiscoveredService& service) { lost.push_back(service); });
  }
  void TearDown() override {
    // The browser goes first, while its daemon is still there, so tearing down does not look to it
    // like a lost daemon.
    browser.reset();
    avahi.reset();
  }

  // Makes a name of "PELLAR" and 12 upper-case hex digits, so that announcements of other tests or
  // programs are not taken for this one.
  [[nodiscard]] static QString uniqueSerial() {
    return "PELLAR" + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
  }
  // Counts by name, so other services on the loopback interface do not matter, and repeated
  // reports can be told from a single one.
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
  // The three entries cover a key with commas in its value, a key without "=", and a non-ASCII
  // letter, which must arrive as its two UTF-8 bytes.
  avahi->publish(serial, 19700, {"ips=127.0.0.1,127.0.0.2", "flag", QStringLiteral("note=\u00e9")});

  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());

  // Must be fatal: the search below dereferences its result without looking at the end iterator.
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
  // The publisher is gone by now, so name and port have to come from what the browser remembered.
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
  // Absence can only be shown by waiting the whole time: 1500 ms in which the new service is
  // really announced.
  EXPECT_FALSE(waitUntil([&] { return foundCount(second) > 0; }, 1500ms));
  // Withdrawing the second service tests that losses are silenced too, not just finds.
  avahi->unpublish(publisher);
  EXPECT_FALSE(waitUntil([&] { return !lost.empty(); }, 500ms));

  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());
  // The first service was announced throughout and already counted once before the stop, so 2
  // means that the new browse reported it again.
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
  // The restart cleared the daemon's log, so this speaks of the new run only.
  ASSERT_TRUE(avahi->whyNot().isEmpty()) << avahi->whyNot().toStdString();
  // avahi-publish ends with the daemon it registered with.
  avahi->publish(serial, 19700, {"ips=127.0.0.1"});

  ASSERT_TRUE(browser->browse("_slam._tcp").has_value());
  // One report is from before the restart, the second from the new browse with the same browser
  // object.
  EXPECT_TRUE(waitUntil([&] { return foundCount(serial) == 2; }, test::longWait));
}

TEST_F(ServiceBrowserAvahiTest, browseFailsWhileNoDaemonAnswers) {
  // The browser was built while the daemon was up, so the failure has to be noticed by `browse`
  // itself.
  avahi->stopDaemon();

  const auto result = browser->browse("_slam._tcp");

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().code, BrowseError::DaemonUnavailable);
}

}  // namespace
}  // namespace veyrun
