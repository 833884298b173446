/*
 * Checks the settings texts of S in English and three Chinese variants, including texts that
 * choose between two forms by a number. Table rows go through expectCases, which loads a language
 * with loadSettingsLanguage and compares the result of S::lookupByName with the full expected
 * string. The number test generates its rows from a smaller table and hands them to the same
 * helper, while the last test loads one language itself and looks up directly. Lookups use the
 * language loaded last, so a load has to come before them.
 */
#include <cmath>
#include <limits>

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <gtest/gtest.h>

#include "generated/l10n/S.h"
#include "kavo/generated/l10n/S.h"
#include "support/TestTimeout.h"

namespace veyrun::l10n {
namespace {

// Every name but "en" is taken as "zh_" plus a country: "zh_HK" gives zh with HK, as mid(3) drops
// the first three characters. Names passed in must keep that shape.
LocaleId settingsLocale(const QString& name) {
  if (name == "en") return LocaleId::fromCodes("en");
  return LocaleId::fromCodes("zh", {}, name.mid(3));
}

// Both families, as the app loads them at a language change.
void loadSettingsLanguage(const QString& name) {
  // The loads run one after the other and are awaited, so the language change is complete when the
  // function returns.
  test::await(S::load(settingsLocale(name)));
  test::await(kavo::l10n::S::load(settingsLocale(name)));
}

// A row holds pointers to text that must outlive it; string literals do, and so rows built in a
// loop can copy the pointers. The arguments are QVariants, which lets one table mix strings, ints
// and doubles.
struct TextCase {
  const char* key;
  const char* language;
  QVariantList args;
  const char* expected;
};

// Runs the table once per language and picks out that language's rows, which keeps the number of
// loads at four for any table size. Several rows may share a key and language with different
// arguments, as each is compared on its own. The function must return void, because ASSERT_TRUE
// leaves it with a plain return.
void expectCases(const std::vector<TextCase>& cases) {
  for (const char* language : {"en", "zh_CN", "zh_HK", "zh_TW"}) {
    loadSettingsLanguage(language);
    for (const auto& c : cases) {
      // A row with a language outside the list above is skipped in each round and so checks
      // nothing.
      if (QString(c.language) != language) continue;
      const auto text = S::lookupByName(QString(c.key), c.args);
      // The result must be tested before it is read through *text. A failure here stops the
      // helper, but not the test that called it.
      ASSERT_TRUE(text) << c.key << " " << language;
      EXPECT_EQ(*text, QString::fromUtf8(c.expected)) << c.key << " in " << language;
    }
  }
}

TEST(SettingsTextsTest, quotedTextsStandAsGiven) {
  // Rows with the same text in several languages are intended to be separate, since each language
  // is looked up on its own. The zh_CN delete question appears with "X1" and with "%1" and expects
  // the same sentence, because that language does not show the device name, whereas English does.
  expectCases({
      {"settingsPageDeviceCameraParamsFreq", "en", {"0.5"}, "0.5 seconds"},
      {"settingsPageDeviceCameraParamsFreq", "zh_CN", {"0.5"}, "0.5秒"},
      {"settingsPageDeviceCameraParamsFreq", "zh_HK", {"0.5"}, "0.5秒"},
      {"settingsPageDeviceCameraParamsFreq", "zh_TW", {"0.5"}, "0.5秒"},
      {"settingsPageWifiPleaseSetWifi",
       "en",
       {"SLAM"},
       "Please select the country code and Wi-Fi frequency band of your current SLAM device."},
      {"settingsPageWifiPleaseSetWifi",
       "zh_CN",
       {"SLAM"},
       "请选择您当前SLAM设备的国家地区码及Wi-Fi频段。"},
      {"settingsPageWifiPleaseSetWifi",
       "zh_HK",
       {"SLAM"},
       "請選擇您當前SLAM設備的國家地區碼及Wi-Fi頻段。"},
      {"settingsPageWifiPleaseSetWifi",
       "zh_TW",
       {"SLAM"},
       "請選擇您當前SLAM設備的國家地區碼及Wi-Fi頻段。"},
      {"settingsPageDeiceMeasurementUnit", "en", {"3"}, "3 meters"},
      {"settingsPageDeiceMeasurementUnit", "zh_CN", {"3"}, "3米"},
      {"settingsPageDeiceMeasurementUnit", "zh_TW", {"3"}, "3米"},
      {"settingsPageDeleteAlertContent",
       "en",
       {"X1"},
       "Are you sure to remove the X1 device from your APP?"},
      {"settingsPageDeleteAlertContent", "zh_CN", {"X1"}, "确定要删除该设备吗？"},
      {"settingsPageDeleteAlertContent", "zh_CN", {"%1"}, "确定要删除该设备吗？"},
      {"settingsPageDeleteAlertContent", "zh_HK", {"X1"}, "確定要刪除該設備嗎？"},
      {"settingsPageDeleteAlertContent", "zh_TW", {""}, "確定要刪除該設備嗎？"},
      {"settingsPage", "en", {}, "Settings"},
      {"settingsPage", "zh_HK", {}, "設置"},
      {"settingsPage", "zh_TW", {}, "設定"},
      {"settingsPageDeviceUpgrade", "zh_HK", {}, "固件升級"},
      {"settingsPageDeviceUpgrade", "zh_TW", {}, "韌體升級"},
      {"settingPageCameraParamsLabelIntervalUnit", "en", {}, "s/pcs"},
      {"settingPageCameraParamsLabelIntervalUnit", "zh_CN", {}, "s/pcs"},
      {"settingPageCameraParamsLabelIntervalUnit", "zh_HK", {}, "s/pcs"},
      {"settingPageCameraParamsLabelIntervalUnit", "zh_TW", {}, "s/pcs"},
      {"settingPageCameraParams", "en", {}, "Camera Parameters"},
      {"settingPageCameraParamsSetting", "en", {}, "Camera Parameters"},
      {"settingPageCameraParams", "zh_CN", {}, "相机参数"},
      {"settingPageCameraParamsSetting", "zh_CN", {}, "设置相机参数"},
      {"settingPageCameraParamsLabelOnOff", "en", {}, "ON/OFF: "},
      {"settingPageCameraParamsLabelOnOff", "zh_CN", {}, "相机: "},
      {"settingPageCameraParamsLabelInterval", "en", {}, "Photo interval: "},
      {"settingPageCameraParamsIsWorking", "zh_CN", {}, "设备正在工作中"},
      {"settingPageCameraParamsNeedRestart", "zh_CN", {}, "相机将在重启后被打开，是否继续？"},
      {"settingPageCameraParamsNeedRestart", "zh_HK", {}, "相機將在重啟後打開，是否繼續？"},
      {"settingPageCameraParamsNeedRestart", "zh_TW", {}, "相機將在設備重啟後打開，是否繼續？"},
      {"settingsHintOfNoDevice", "en", {}, "No Bluetooth devices available."},
      {"settingsHintOfNoDevice", "zh_CN", {}, "没有可用的蓝牙设备"},
      {"settingsHintOfNoDevice", "zh_HK", {}, "No available Bluetooth devices."},
      {"settingsHintOfNoDevice", "zh_TW", {}, "No available Bluetooth devices."},
      {"settingsPreviewPointSize", "en", {}, "Point size"},
      {"settingsPreviewPointSize", "zh_CN", {}, "点尺寸"},
      {"settingsPreviewPointSize", "zh_HK", {}, "Point size"},
      {"settingsPreviewPointSize", "zh_TW", {}, "Point size"},
      {"settingsPageKavoSettingBluetoothOff", "zh_CN", {}, "手机蓝牙未打开，请打开后再扫描设备。"},
      {"settingsPageDeleteSuccess", "zh_CN", {}, "删除成功！"},
      {"portOfPointCloud", "zh_CN", {}, "点云端口"},
      {"portOfPose", "zh_CN", {}, "姿态端口"},
      {"portOfPointCloud", "zh_HK", {}, "點雲端口"},
      {"portOfPointCloud", "zh_TW", {}, "點雲端口"},
      // The pose port's label reads as a port, not as the side of a ship.
      {"portOfPose", "zh_HK", {}, "姿勢端口"},
      {"portOfPose", "zh_TW", {}, "姿勢端口"},
      {"settingsPageRegularSettingsBluetooth", "zh_CN", {}, "蓝牙搜索"},
      {"performanceNormal", "zh_CN", {}, "默认"},
      {"performanceNormal", "zh_HK", {}, "正常"},
      {"performanceNormal", "zh_TW", {}, "正常"},
      {"wlanDisabled", "zh_HK", {}, "WLAN 未開啟"},
      {"wlanDisabled", "zh_TW", {}, "WLAN 未开启"},
      {"settingsPageDeviceRtk", "en", {}, "RTK Settings"},
      {"settingsPageWifiSettings", "en", {}, "Wi-Fi Settings"},
      {"settingsPageDeviceNameInput", "en", {}, "enter device name here"},
      {"settingsPageDeviceNameEmpty", "en", {}, "The device name can't be empty"},
      {"settingsPageDeviceNameSizeLimit",
       "en",
       {},
       "Length of the device's alias name should be 2 ~20"},
      {"settingPageCameraParamsIntervalValid", "en", {}, "Photo interval value range: 0.5~5 s/pcs"},
      {"settingsWiFiPassword", "en", {}, "password"},
      {"settingsItemNotSet", "en", {}, "not set"},
      {"settingsPointCloud_GlobalPreviewDescription",
       "en",
       {},
       "Turn on consumes more performance"},
  });
}

// The four number switches: the one-form for exactly 1, the other-form for everything else.
TEST(SettingsTextsTest, numberSwitchesTakeTheOneFormForOneOnly) {
  // The two forms of one key in one language. Which argument selects which form is decided in the
  // loop below, so a new switch needs just one row here.
  struct Switch {
    const char* key;
    const char* language;
    const char* one;
    const char* other;
  };
  // Trailing spaces belong to the texts: English expects "usb-net " with a space, the Chinese
  // variants "usb-net" without.
  const Switch switches[] = {
      {"settingsPageDeviceUsbModeType", "en", "usb-net ", "usb-massive-storage "},
      {"settingsPageDeviceUsbModeType", "zh_CN", "usb-net", "usb-u盘"},
      {"settingsPageDeviceUsbModeType", "zh_HK", "usb-net", "usb-USB"},
      {"settingsPageDeviceUsbModeType", "zh_TW", "usb-net", "usb-隨身碟"},
      {"settingsPageDeviceLogLocationType", "en", "Built-in Storage ", "SD card "},
      {"settingsPageDeviceLogLocationType", "zh_CN", "内置存储 ", "内存卡 "},
      {"settingsPageDeviceLogLocationType", "zh_HK", "內置存儲 ", "內存卡 "},
      {"settingsPageDeviceLogLocationType", "zh_TW", "內建儲存 ", "記憶卡 "},
      {"settingsPageDeviceDetectSdCardType", "en", "Support none SD card", "Check SD card"},
      {"settingsPageDeviceDetectSdCardType", "zh_CN", "否", "是"},
      {"settingsPageDeviceDetectSdCardType", "zh_HK", "否", "是"},
      {"settingsPageDeviceDetectSdCardType", "zh_TW", "否", "是"},
      {"settingsPageDeviceDetectCameraType", "en", "No", "Yes"},
      {"settingsPageDeviceDetectCameraType", "zh_CN", "否", "是"},
      {"settingsPageDeviceDetectCameraType", "zh_HK", "否", "是"},
      {"settingsPageDeviceDetectCameraType", "zh_TW", "否", "是"},
  };
  // Each of the 16 switches yields 11 rows, two for the one-form and nine for the other-form, 176
  // in all. They are collected first and checked together, so each language is loaded once and not
  // again for each switch.
  std::vector<TextCase> cases;
  for (const auto& s : switches) {
    // The value 1 is given as a double here and as an int in the next row; both must select the
    // one-form, so the type of the number must not matter.
    cases.push_back({s.key, s.language, {1.0}, s.one});
    cases.push_back({s.key, s.language, {1}, s.one});
    // Values that a loose test for 1 could get wrong: 1.5 would become 1 if cut to an integer, and
    // -1.0 would if its sign were dropped. NaN equals no number, not even itself, so it belongs to
    // the other-form, as does infinity.
    for (double other : {0.0, 2.0, -1.0, 1.5, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()})
      cases.push_back({s.key, s.language, {other}, s.other});
    // The same idea with ints: the braces make a list of one QVariant that holds an int, so 0, 2
    // and -1 reach the switch without being doubles.
    cases.push_back({s.key, s.language, {0}, s.other});
    cases.push_back({s.key, s.language, {2}, s.other});
    cases.push_back({s.key, s.language, {-1}, s.other});
  }
  expectCases(cases);
}

// Outside texts go in once, as given.
TEST(SettingsTextsTest, argumentsPassThroughLiterally) {
  // One language is enough here, and in this one the argument stands between two fixed pieces, so
  // the text on both sides of it is checked as well.
  loadSettingsLanguage("zh_TW");
  for (const char* arg : {"%1", "{2}", "<b>x</b>", "a\nb", ""}) {
    // The value goes in as a list of one argument. For "{2}" the result must read
    // 請選擇您當前{2}設備的國家地區碼及Wi-Fi頻段。, with the braces untouched.
    const auto text = S::lookupByName("settingsPageWifiPleaseSetWifi", {QString::fromUtf8(arg)});
    ASSERT_TRUE(text);
    // The expected string is joined with + and not with QString::arg, so markers inside the
    // argument cannot change the expectation itself. For the empty argument the two pieces simply
    // meet.
    EXPECT_EQ(*text, QString::fromUtf8("請選擇您當前") + QString::fromUtf8(arg) +
                         QString::fromUtf8("設備的國家地區碼及Wi-Fi頻段。"))
        << arg;
  }
}

}  // namespace
}  // namespace veyrun::l10n
