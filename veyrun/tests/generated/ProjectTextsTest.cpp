/*
 * Checks the project and firmware texts of S in English and three Chinese variants by comparing
 * whole strings. A test first loads a language through loadProjectLanguage and then asks S for
 * texts; the lookups take no locale, so the answer depends on the language loaded last. The first
 * test is a table run by expectProjectCases, the second builds its expected strings around a
 * changing word, and the third calls the typed methods of S with awkward arguments. The loaded
 * language outlives a test, so each test loads what it needs before it looks anything up.
 */
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <gtest/gtest.h>

#include "generated/l10n/S.h"
#include "kavo/generated/l10n/S.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

// Turns a short name into a locale: "en" stands alone, and any other name becomes Chinese with the
// characters from index 3 on as its country. For "zh_CN", mid(3) skips "zh_" and leaves "CN". A
// further language needs its own branch here, or it would be loaded as Chinese.
LocaleId projectLocale(const QString& name) {
  if (name == "en") return LocaleId::fromCodes("en");
  return LocaleId::fromCodes("zh", {}, name.mid(3));
}

void loadProjectLanguage(const QString& name) {
  // Both families get the same locale, and each load is awaited, so a lookup made after this
  // function returns finds the new language in place.
  test::await(S::load(projectLocale(name)));
  test::await(kavo::l10n::S::load(projectLocale(name)));
}

// One expected text. The args follow the order of the parameters, which can differ from their
// order in the sentence: {"VEYRUN", "d4e5f6"} gives "Project record d4e5f6 will be removed from
// VEYRUN". The char pointers own nothing; the rows here point them at string literals.
struct ProjectCase {
  const char* key;
  const char* language;
  QVariantList args;
  const char* expected;
};

// The languages form the outer loop, so each is loaded once however many rows it has, and the rows
// may stand in any order. A row's language must be spelled exactly like one of the four names,
// since a row that matches none of them is passed over without a comparison.
void expectProjectCases(const std::vector<ProjectCase>& cases) {
  for (const char* language : {"en", "zh_CN", "zh_HK", "zh_TW"}) {
    loadProjectLanguage(language);
    for (const auto& c : cases) {
      // Making a QString of one side compares the characters; two bare char pointers would compare
      // addresses.
      if (QString(c.language) != language) continue;
      const auto text = S::lookupByName(QString(c.key), c.args);
      // A lookup without a result leaves this helper at once, before *text is read, and the
      // remaining rows and languages are skipped. A wrong text is milder: the loop goes on, so one
      // run can report several.
      ASSERT_TRUE(text) << c.key << " " << language;
      EXPECT_EQ(*text, QString::fromUtf8(c.expected)) << c.key << " in " << language;
    }
  }
}

TEST(ProjectTextsTest, quotedTextsStandAsGiven) {
  // The comparison is exact, so spaces and punctuation count, such as the space that ends
  // "Progress: ". Texts without parameters take an empty list, while an empty argument still fills
  // its place: {"", "0"} gives "Keyword:, 0 results". The zh_HK and zh_TW rows are kept apart
  // because their wording can differ, as in 固件升級 and 韌體升級.
  expectProjectCases({
      {"projectListProjectToDeleteFromPhone",
       "en",
       {"VEYRUN", "d4e5f6"},
       "Project record d4e5f6 will be removed from VEYRUN, continue the operation?"},
      {"projectListProjectToDeleteFromPhone",
       "en",
       {"VEYRUN", "3个"},
       "Project record 3个 will be removed from VEYRUN, continue the operation?"},
      {"projectListProjectToDeleteFromPhone",
       "zh_CN",
       {"VEYRUN", "d4e5f6"},
       "项目记录 d4e5f6 将从VEYRUN删除，是否继续？"},
      {"projectListProjectToDeleteFromPhone",
       "zh_HK",
       {"VEYRUN", "d4e5f6"},
       "項目記錄 d4e5f6 將從VEYRUN刪除，是否繼續？"},
      {"projectListProjectToDeleteFromPhone",
       "zh_TW",
       {"Pimra", "2个"},
       " 項目記錄 2个 將從Pimra刪除，是否繼續？"},
      {"projectListSearchResult", "en", {"abc", "2"}, "Keyword:abc, 2 results"},
      {"projectListSearchResult", "en", {"", "0"}, "Keyword:, 0 results"},
      {"projectListSearchResult", "zh_CN", {"abc", "2"}, "关键词:abc, 共计2个"},
      {"projectListSearchResult", "zh_HK", {"abc", "2"}, "關鍵詞:abc, 共計2個"},
      {"projectListSearchResult", "zh_TW", {"abc", "2"}, "關鍵字:abc, 共計2個"},
      {"projectDetailSelectCount", "en", {3}, "3 selected"},
      {"projectDetailSelectCount", "zh_CN", {3}, "已选中3个工程"},
      {"projectListPleaseLogin", "en", {"VEYRUN"}, "Please sign in VEYRUN"},
      {"projectListPleaseLogin", "zh_CN", {"VEYRUN"}, "请登录VEYRUN账号"},
      {"projectListPleaseLogin", "zh_HK", {"VEYRUN"}, "請登錄VEYRUN賬號"},
      {"projectListPleaseLogin", "zh_TW", {"VEYRUN"}, "請登入VEYRUN帳號"},
      {"projectListProjectToDelete", "en", {"PELLAR"}, "Also remove project(s) data from PELLAR"},
      {"projectListProjectToDelete", "zh_CN", {"PELLAR"}, "同时从 PELLAR 删除"},
      {"projectListSyncDisconnectSlam",
       "en",
       {"SLAM"},
       "Please disconnect current SLAM device to continue syncing projects"},
      {"projectListSyncDisconnectSlam", "zh_CN", {"SLAM"}, "请先断开SLAM设备再进行同步操作"},
      {"devUpgradePageUpgradeSuccess",
       "en",
       {"35"},
       "Firmware has been uploaded successfully, please wait for 35 seconds and restart the "
       "instrument to upgrade"},
      {"devUpgradePageUpgradeSuccess",
       "zh_CN",
       {"35"},
       "固件传输成功，请等待35s后手动重启设备，完成升级！"},
      {"firmwareUpgradePleaseRestart",
       "en",
       {"5"},
       "Please wait for 5s and restart the device to upgrade"},
      {"firmwareUpgradePleaseRestart", "zh_CN", {"5"}, "请稍等5s手动重启设备，完成升级！"},
      {"projectListSearchNotEmpty", "en", {}, "The keyword can't be empty'"},
      {"projectListSyncUploadProgress", "en", {}, "Progress: "},
      {"projectListSearchInput", "en", {}, "enter sortie number/ project name / project id"},
      {"projectDetailInfoBasicDeviceSn", "zh_CN", {}, "设备SN"},
      {"projectDetailInfoBasicDeviceSn", "zh_HK", {}, "設俻SN"},
      {"projectDetailInfoBasicDeviceSn", "zh_TW", {}, "設俻SN"},
      {"firmwareUpgradeTitle", "zh_HK", {}, "固件升級"},
      {"firmwareUpgradeTitle", "zh_TW", {}, "韌體升級"},
      {"firmwareUpgradeDeviceNeeded", "zh_CN", {}, "检测到当前固件需要升级，请升级固件"},
      {"devUpgradePageUpgradeFailure", "zh_CN", {}, "固件传输失败，请返回并重试！"},
      {"firmwareUpgradeNoFirmwareLink", "zh_CN", {}, "无需更新或暂未获取到固件链接，请返回重试"},
      {"projectListCurrentProjects", "zh_CN", {}, "当前设备"},
      {"projectListSyncCanceling", "zh_CN", {}, "取消中"},
      {"projectListSyncInProcess", "zh_CN", {}, "同步中"},
      {"projectListDownloadIsReading", "zh_CN", {}, "正在读取设备工程..."},
      {"projectListSyncSyncingProgress", "zh_CN", {}, "正在获取云端数据..."},
      {"firmwareUpgradeUploading", "zh_CN", {}, "正在更新固件..."},
      {"projectListPage", "zh_CN", {}, "项目"},
      {"devUpgradePage", "zh_CN", {}, "固件升级"},
      {"devUpgradePageUpgrade", "zh_CN", {}, "固件升级"},
      {"devUpgradePageUpgradeTitle", "zh_CN", {}, "固件升级"},
      {"firmwareUpgradeTitle", "zh_CN", {}, "固件升级"},
      {"firmwareUpgradeConnected", "en", {}, "Connected..."},
      {"firmwareUpgradeConnecting", "en", {}, "Connecting to device..."},
      {"firmwareUpgradeErrorGetLocalFiles",
       "en",
       {},
       "Failed to get local file list. Please try again later"},
      {"firmwareUpgradeFailedUpload", "en", {}, "Failed Uploading"},
      {"firmwareUpgradeTryLater", "en", {}, "Please try again later"},
      {"firmwareUpgradeUploaded", "en", {}, "Firmware Uploaded"},
      {"firmwareUpgradeUploading", "en", {}, "Firmware uploading..."},
      {"projectListPage", "en", {}, "Project List"},
      {"projectListProjectDuration", "en", {}, "Duration"},
      {"projectListProjectLocation", "en", {}, "Location"},
      {"projectListProjectTime", "en", {}, "Time"},
      {"firmwareUpgradeDownloading", "zh_HK", {}, "正在下載固件，請勿將應用切換至後台。"},
      {"firmwareUpgradeDownloading", "zh_TW", {}, "正在下載韌體，請勿將應用切換至後臺。"},
  });
}

// Where each language shows a parameter, and where it leaves it out.
TEST(ProjectTextsTest, parametersStandWhereEachLanguagePutsThem) {
  // "%1" looks like a place marker of QString::arg, so it shows that a value is inserted as plain
  // text and not read as a marker itself.
  for (const char* word : {"SLAM", "X", "%1"}) {
    const QString w = QString::fromUtf8(word);
    // Builds the expected text for a language that shows the word. With "X", the zh_CN row of
    // devUpgradePageUpgradeNoFirmware becomes 请断开X设备以获取更新文件.
    const auto with = [&](const char* before, const char* after) {
      return QString::fromUtf8(before) + w + QString::fromUtf8(after);
    };
    // For a language that leaves the parameter out: the expected text is the same for each word,
    // so a word that slipped in would fail the comparison.
    const auto keep = [](const char* text) { return QString::fromUtf8(text); };
    struct Row {
      const char* key;
      const char* language;
      QString expected;
    };
    // The table is rebuilt for each word because the strings made by with() contain it.
    const Row rows[] = {
        {"devUpgradePageUpgradeIsWorking", "en",
         with("Can't upgrade upload firmware when ", " is working, please stop working")},
        {"devUpgradePageUpgradeIsWorking", "zh_CN",
         keep("设备工作中，请停止工作后进行固件升级操作。")},
        {"projectListDownloadDeviceWorking", "en",
         with("Can't sync projects when ", " is working")},
        {"projectListDownloadDeviceWorking", "zh_TW", keep("設備正在工作中，無法進行同步操作")},
        {"devUpgradePageUpgradeNoFirmware", "en",
         keep("Please connect to the Internet and download the firmware file")},
        {"devUpgradePageUpgradeNoFirmware", "zh_CN", with("请断开", "设备以获取更新文件")},
        {"devUpgradePageUpgradeNoFirmware", "zh_TW", with("請斷開", "設備以獲取更新文件")},
        {"firmwareUpgradeDeviceAndDownloadNeeded", "en",
         keep("The firmware of this device needs to be upgraded. Please disconnect the device's "
              "wifi and download the new firmware")},
        {"firmwareUpgradeDeviceAndDownloadNeeded", "zh_CN",
         with("检测到当前固件需要升级，请断开", "设备下载最新固件。")},
        {"firmwareUpgradeDeviceAndDownloadNeeded", "zh_HK",
         with("檢測到當前固件需要升級，請斷開", "設備下載最新固件。")},
        {"firmwareUpgradeDeviceAndDownloadNeeded", "zh_TW",
         with("檢測到當前韌體需要升級，請斷開", "設備下載最新韌體。")},
        {"firmwareUpgradeDownloadNeeded", "en",
         keep("New firmware has been released, please download it now.")},
        {"firmwareUpgradeDownloadNeeded", "zh_CN", with("发现新的", "固件，请立即下载更新。")},
        {"firmwareUpgradeDownloaded", "en",
         keep("The firmware is downloaded successfully. Please connect to device's wifi to "
              "continue the upgrade process.")},
        {"firmwareUpgradeDownloaded", "zh_CN", keep("固件下载成功，请连接设备后升级。")},
        {"firmwareUpgradeDownloaded", "zh_HK", keep("固件下載成功，請連接設備後升級。")},
        {"firmwareUpgradeDownloaded", "zh_TW", keep("韌體下載成功，請連接設備後升級。")},
    };
    for (const Row& row : rows) {
      // The rows are grouped by key and change language from one to the next, so the load has to
      // happen for each row.
      loadProjectLanguage(row.language);
      // The word is passed even where the text does not show it, so callers can give the same
      // arguments in every language.
      const auto text = S::lookupByName(row.key, {w});
      ASSERT_TRUE(text) << row.key << " " << row.language;
      EXPECT_EQ(*text, row.expected) << row.key << " in " << row.language << " with " << word;
    }
  }
}

// Outside texts go in once, as given, in both places of the delete question.
TEST(ProjectTextsTest, argumentsPassThroughLiterally) {
  loadProjectLanguage("en");
  // Two styles of place marker, markup, a line break and an empty string.
  for (const char* arg : {"%1", "{2}", "<b>x</b>", "a\nb", ""}) {
    const QString a = QString::fromUtf8(arg);
    // The second argument looks like a marker too. With "%1" as the first, the result must be
    // "Keyword:%1, %2 results"; filling the places one after the other could replace text that
    // came from an argument.
    EXPECT_EQ(S().projectListSearchResult(a, "%2"), "Keyword:" + a + ", %2 results") << arg;
    // Here the looped value is the second parameter and "{1}" the first, so "{2}" must give
    // "Project record {2} will be removed from {1}, continue the operation?".
    EXPECT_EQ(S().projectListProjectToDeleteFromPhone("{1}", a),
              "Project record " + a + " will be removed from {1}, continue the operation?")
        << arg;
    // The argument ends this sentence, so an empty one leaves the space after "from" as the last
    // character.
    EXPECT_EQ(S().projectListProjectToDelete(a), "Also remove project(s) data from " + a) << arg;
  }
}

}  // namespace
}  // namespace veyrun::l10n
