/*
 * Checks the parsers that turn the scanner's plain text into scan results, saved networks and a
 * connection status, and the strict UTF-8 decoder. The inputs mix good lines with blank, short and
 * malformed ones, so the tests fix what is dropped, what gets a default and which entry wins. The
 * order of results is part of the contract: scans are sorted by level, while saved networks stay
 * as listed.
 */
#include "slam/service/WifiProvisioningText.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Ends in a line feed so that a test can append its rows directly.
const QString scanHeader = QStringLiteral("bssid / frequency / signal level / flags / ssid\n");

// Keeps the order of the results, so one list comparison covers both filtering and sorting.
QStringList ssidsOf(const QList<DeviceWiFiResult>& results) {
  QStringList ssids;
  for (const DeviceWiFiResult& result : results) ssids.append(result.ssid);
  return ssids;
}

TEST(WifiScanTextTest, linesBecomeNetworksStrongestFirst) {
  const QString text = scanHeader +
                       "aa:aa:aa:aa:aa:01\t2412\t-70\t[WPA2-PSK-CCMP][ESS]\tOffice\n"
                       "\n"
                       "aa:aa:aa:aa:aa:02\t5180\t-40\t[WPA2-PSK-CCMP][ESS]\tLab\n"
                       "aa:aa:aa:aa:aa:03\t2437\t-55\t[ESS]\tGuest\n";
  const QList<DeviceWiFiResult> results = parseWifiList(text);
  // The levels -70, -40 and -55 come out as -40, -55, -70, which gives Lab, Guest, Office. The
  // blank line adds no entry.
  EXPECT_EQ(ssidsOf(results), (QStringList{"Lab", "Guest", "Office"}));
  ASSERT_EQ(results.size(), 3);
  EXPECT_EQ(results[0].toString(),
            "DeviceWiFiResult{bssid: aa:aa:aa:aa:aa:02, ssid: Lab, frequency: 5180, level: -40, "
            "flags: [WPA2-PSK-CCMP][ESS]}");
}

TEST(WifiScanTextTest, oddLinesAreReadWithDefaultsOrDropped) {
  struct Row {
    const char* name;
    QString lines;
    QStringList ssids;
  };
  // A usable row needs five tab-separated fields with a non-empty SSID. `aa`, `2412`, `-40`,
  // `[ESS]` are four, and a tab after them only adds an empty fifth, so both rows are dropped.
  // With CRLF ends the SSID must not keep the carriage return, and a sixth field is not joined to
  // it.
  const Row rows[] = {
      {"nothing at all", QString(), {}},
      {"only the header", scanHeader, {}},
      {"header without line feed", scanHeader.trimmed(), {}},
      {"line without tabs", scanHeader + "just text\n", {}},
      {"fewer than five fields", scanHeader + "aa\t2412\t-40\t[ESS]\n", {}},
      {"empty SSID", scanHeader + "aa\t2412\t-40\t[ESS]\t\n", {}},
      {"CRLF ends",
       scanHeader + "aa\t2412\t-40\t[ESS]\tHome\r\nbb\t2412\t-50\t[ESS]\tCafe\r\n",
       {"Home", "Cafe"}},
      {"fields after the fifth", scanHeader + "aa\t2412\t-40\t[ESS]\tHome\textra\n", {"Home"}},
  };
  for (const Row& row : rows) EXPECT_EQ(ssidsOf(parseWifiList(row.lines)), row.ssids) << row.name;
}

TEST(WifiScanTextTest, aNonNumericLevelIsZeroAndStillListed) {
  const QList<DeviceWiFiResult> results =
      parseWifiList(scanHeader + "aa\tfast\tloud\t[ESS]\tHome\nbb\t2412\t-30\t[ESS]\tNear\n");
  ASSERT_EQ(results.size(), 2);
  // `loud` is read as level 0, which is greater than -30, so the network with the unreadable level
  // sorts ahead of the near one.
  EXPECT_EQ(results[0].ssid, "Home");
  EXPECT_EQ(results[0].level, 0);
  EXPECT_EQ(results[0].frequency, 0);
}

TEST(WifiScanTextTest, theFirstOfOneSsidStays) {
  const QList<DeviceWiFiResult> results =
      parseWifiList(scanHeader + "aa:01\t2412\t-80\t[ESS]\tMesh\naa:02\t5180\t-30\t[ESS]\tMesh\n");
  ASSERT_EQ(results.size(), 1);
  // The first line of the text wins, not the strongest: -80 is kept although the later Mesh entry
  // has -30.
  EXPECT_EQ(results[0].bssid, "aa:01");
  EXPECT_EQ(results[0].level, -80);
  // Results are the same network when their SSIDs are.
  EXPECT_EQ(
      results[0],
      (DeviceWiFiResult{.bssid = "x", .ssid = "Mesh", .frequency = 1, .level = 1, .flags = ""}));
  // Equal results must have equal hashes, and equality looks at the SSID alone, so the other
  // fields must stay out of the hash.
  EXPECT_EQ(qHash(results[0]), qHash(QStringLiteral("Mesh")));
}

TEST(WifiHistoryTextTest, savedNetworksKeepTheScannersOrder) {
  // The index `x` is read as 0, the same as Home's real index, so an index does not identify an
  // entry by itself. The last line has two fields where the header names four and is still kept,
  // while the blank line is skipped.
  const QList<DeviceWiFiHistory> entries =
      parseWifiHistory(QStringLiteral("network id / ssid / bssid / flags\r\n"
                                      "0\tHome\tany\t[CURRENT]\r\n"
                                      "\r\n"
                                      "x\tLab\tany\t\r\n"
                                      "2\t实验室\n"));
  const QList<DeviceWiFiHistory> expected{{.index = 0, .ssid = "Home"},
                                          {.index = 0, .ssid = "Lab"},
                                          {.index = 2, .ssid = QStringLiteral("实验室")}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(entries[2].toString(), QStringLiteral("DeviceWiFiHistory{index: 2, ssid: 实验室}"));
}

TEST(WifiHistoryTextTest, aHeaderWithOneColumnGivesEmptySsids) {
  // The header decides whether an SSID column exists. Here it names only one column, so `Home` and
  // `Lab` are not picked up although the rows hold them, and the indexes 3 and 4 are still read.
  const QList<DeviceWiFiHistory> entries =
      parseWifiHistory(QStringLiteral("network id\n3\tHome\n4\tLab\n"));
  const QList<DeviceWiFiHistory> expected{{.index = 3, .ssid = ""}, {.index = 4, .ssid = ""}};
  EXPECT_EQ(entries, expected);
  EXPECT_TRUE(parseWifiHistory(QString()).isEmpty());
  EXPECT_TRUE(parseWifiHistory(QStringLiteral("network id / ssid\n")).isEmpty());
}

TEST(WifiStatusTextTest, keysFillTheStatusAndOddLinesAreIgnored) {
  // `ssid` comes twice and the later value, `Lab`, is expected. The lines `id_str=a=b` and
  // `garbage` must not disturb the keys around them.
  const std::optional<DeviceWiFiStatus> status = parseWifiStatus(
      QStringLiteral("bssid=aa:bb\nssid=Old\nfreq=2412\nssid=Lab\nid_str=a=b\nip_address=10.0.0.7\n"
                     "address=02:00:00:00:00:01\nwpa_state=COMPLETED\nmode=station\ngarbage\n"));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->ssid, "Lab");
  EXPECT_EQ(status->bssid, "aa:bb");
  EXPECT_EQ(status->ip, "10.0.0.7");
  EXPECT_EQ(status->address, "02:00:00:00:00:01");
  EXPECT_EQ(status->state, WpaState::COMPLETED);
  EXPECT_EQ(status->mode, WpaMode::station);
  EXPECT_EQ(status->toString(),
            "DeviceWiFiStatus{ssid: Lab, bssid: aa:bb, ip: 10.0.0.7, address: 02:00:00:00:00:01, "
            "mode: WpaMode.station, state: WpaState.COMPLETED}");
}

TEST(WifiStatusTextTest, aValueHoldingEqualsIsIgnoredAndMissingKeysStayAbsent) {
  // The SSID line has a second `=`, so the field stays absent instead of becoming `a` or `a=b`.
  // `completed` and `AP` differ from the known words only in case and fall back to the unknown
  // values.
  const std::optional<DeviceWiFiStatus> status =
      parseWifiStatus(QStringLiteral("ssid=a=b\nwpa_state=completed\nmode=AP\n"));
  ASSERT_TRUE(status);
  EXPECT_EQ(status->ssid, std::nullopt);
  EXPECT_EQ(status->state, WpaState::UNKNOWN);
  EXPECT_EQ(status->mode, WpaMode::unknown);
  EXPECT_EQ(status->toString(),
            "DeviceWiFiStatus{ssid: null, bssid: null, ip: null, address: null, "
            "mode: WpaMode.unknown, state: WpaState.UNKNOWN}");
  // Empty text gives no status at all, whereas text with unusable lines gives a status with absent
  // fields.
  EXPECT_EQ(parseWifiStatus(QString()), std::nullopt);
}

TEST(WifiStatusTextTest, onlyTheExactUpperCaseWordsGiveAState) {
  struct Row {
    const char* text;
    WpaState state;
  };
  for (const Row row : {Row{"DISCONNECTED", WpaState::DISCONNECTED},
                        Row{"INTERFACE_DISABLED", WpaState::INTERFACE_DISABLED},
                        Row{"INACTIVE", WpaState::INACTIVE}, Row{"SCANNING", WpaState::SCANNING},
                        Row{"COMPLETED", WpaState::COMPLETED}, Row{"Completed", WpaState::UNKNOWN},
                        Row{"UNKNOWN", WpaState::UNKNOWN}, Row{"4WAY_HANDSHAKE", WpaState::UNKNOWN},
                        Row{"", WpaState::UNKNOWN}}) {
    EXPECT_EQ(wpaStateParse(QString::fromLatin1(row.text)), row.state) << row.text;
  }
}

TEST(Utf8TextTest, onlyValidUtf8Decodes) {
  EXPECT_EQ(decodeStrictUtf8(QByteArray("ssid=\xe5\xae\x9e")), QStringLiteral("ssid=实"));
  // Empty input is valid: the result holds an empty string, which a caller can tell from the
  // `nullopt` of a failed decode.
  EXPECT_EQ(decodeStrictUtf8(QByteArray()), QString());
  // The byte ff never occurs in UTF-8, e5 ae lacks the third byte of its sequence, and c0 80 is a
  // forbidden two-byte form of NUL.
  for (const QByteArray& bytes :
       {QByteArray("bad \xff byte"), QByteArray("cut \xe5\xae"), QByteArray("\xc0\x80 overlong")}) {
    EXPECT_EQ(decodeStrictUtf8(bytes), std::nullopt) << bytes.toHex().constData();
  }
}

}  // namespace
}  // namespace veyrun
