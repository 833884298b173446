/*
 * The agreement summary is compared in English and Chinese, and then split by PrivacyView to see
 * that text and link keys fit together. The first test compares the full English text, the second
 * the start, one phrase and the end of the Chinese one. The last runs both languages through the
 * splitter.
 */
#include "widgets/dialog/AgreePolicyText.h"

#include <gtest/gtest.h>

#include "widgets/dialog/PrivacyView.h"

namespace veyrun {
namespace {

// The whole string is compared, so a lost space or line break between two pieces fails. The name
// "Pimra" is passed in and must appear at both of its places, which shows that the text holds no
// fixed app name.
TEST(AgreePolicyTextTest, englishSummaryIsTheElevenPiecesJoined) {
  const QString expected = QStringLiteral(
      "Welcome to Pimra!\n1. In order for you to use Pimra safely, we will apply for mobile device "
      "information permissions to collect mobile network information, and user identification "
      "devices for security risk control;\n2. Based on authorization, we may obtain the hardware "
      "model and setting information of the device, operating system version, international "
      "mobile identification code of the device, device identifier (such as VendorId, NFC) WLAN "
      "access, software version number, operation/use/service log, etc.;\n3. We will use the "
      "third-party SDK (AutoNavi SDK) to obtain the positioning information of the device, and "
      "you have the right to refuse or cancel the authorization;\n4. You can access, correct and "
      "delete your personal information, and we will also provide contact information for logout "
      "and after-sales service.\nYou can read the full version of the 《User Agreement》 and "
      "《Privacy Agreement》 for details.");
  EXPECT_EQ(AgreePolicyText::summary("Pimra", false), expected);
}

// The agreement names stay English inside the Chinese text, because the same two keys have to be
// found in both languages.
TEST(AgreePolicyTextTest, chineseSummaryPutsTheAppNameRightAfterTheGreeting) {
  const QString summary = AgreePolicyText::summary("VEYRUN", true);
  EXPECT_TRUE(
      summary.startsWith(QStringLiteral("欢迎使用VEYRUN！\n1、为了您能安全地使用VEYRUN，")));
  EXPECT_TRUE(summary.contains(QStringLiteral("设备标识符（如：VendorId、NFC）")));
  EXPECT_TRUE(
      summary.endsWith(QStringLiteral("《User Agreement》和《Privacy Agreement》来了解详细。")));
}

TEST(AgreePolicyTextTest, summarySplitsIntoExactlyTheTwoAgreementLinks) {
  for (const bool isZh : {false, true}) {
    QStringList links;
    int appNames = 0;
    // The splitter gets the link keys and the app name, and each match becomes a run of its own.
    // In either language that gives two links in reading order and two app names, one in the
    // greeting and one in point 1.
    for (const PrivacyRun& run : PrivacyView::split(
             AgreePolicyText::summary("VEYRUN", isZh),
             {AgreePolicyText::userAgreementKey(), AgreePolicyText::privacyAgreementKey()},
             "VEYRUN")) {
      if (run.isLink) links << run.text;
      if (run.text == "VEYRUN") ++appNames;
    }
    EXPECT_EQ(links, QStringList({QStringLiteral("《User Agreement》"),
                                  QStringLiteral("《Privacy Agreement》")}));
    EXPECT_EQ(appNames, 2);
  }
}

}  // namespace
}  // namespace veyrun
