/*
 * Checks which addresses BrowserController hands to its UrlOpener and how it reports the result.
 * The page is made with an address, open() passes it on only if canOpen() allows it, and opened()
 * and failed() then tell how it went. A later open() may try again after a failure.
 */
#include "widgets/BrowserController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "widgets/UrlOpener.h"

namespace veyrun {
namespace {

// Records the address before answering, so a refused one still counts as handed over. The answer
// can be changed between calls.
class RecordingOpener final : public UrlOpener {
 public:
  bool open(const QUrl& url) override {
    opened.push_back(url);
    return answer;
  }
  std::vector<QUrl> opened;
  bool answer = true;
};

struct AddressCase {
  const char* name;
  const char* url;
  bool handedOver;
};

class BrowserAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(BrowserAddressTest, onlyWebAddressesReachTheBrowser) {
  RecordingOpener opener;
  BrowserController page(opener, GetParam().url, "User Agreement");
  EXPECT_EQ(page.canOpen(), GetParam().handedOver);
  page.open();
  // A refused address must show as failed without the opener being called at all.
  EXPECT_EQ(opener.opened.size(), GetParam().handedOver ? 1U : 0U);
  EXPECT_EQ(page.opened(), GetParam().handedOver);
  EXPECT_EQ(page.failed(), !GetParam().handedOver);
  if (GetParam().handedOver) {
    // QUrl lower-cases the scheme when parsing, so the "HTTPS" row compares equal as well.
    EXPECT_EQ(opener.opened.front(), QUrl(GetParam().url));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, BrowserAddressTest,
    ::testing::Values(
        AddressCase{"https", "https://agreements.veyrun.invalid/private/veyrun_user_en.html", true},
        AddressCase{"http", "http://127.0.0.1/private/x.html", true},
        AddressCase{"upperCaseScheme", "HTTPS://agreements.veyrun.invalid/", true},
        AddressCase{"empty", "", false}, AddressCase{"localFile", "file:///etc/passwd", false},
        AddressCase{"script", "javascript:alert(1)", false},
        AddressCase{"noHost", "https:///private", false},
        AddressCase{"relative", "/private/veyrun_user.html", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserControllerTest, browserThatTakesNothingShowsAsFailed) {
  RecordingOpener opener;
  opener.answer = false;
  BrowserController page(opener, "https://agreements.veyrun.invalid/", "Privacy Agreement");
  QSignalSpy changes(&page, &BrowserController::openedChanged);
  page.open();
  EXPECT_TRUE(page.failed());
  EXPECT_FALSE(page.opened());
  opener.answer = true;
  page.open();
  EXPECT_TRUE(page.opened());
  // Two open() calls, one failed and one successful, give two signals in all.
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(page.title(), QString("Privacy Agreement"));
}

}  // namespace
}  // namespace veyrun
