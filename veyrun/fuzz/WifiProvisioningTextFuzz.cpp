// The provisioning service's answers on any bytes: only valid UTF-8 decodes, and the scan
// list is strongest first, with one entry per SSID, none empty and none holding a line feed.
#include <cstddef>
#include <cstdint>

#include <QSet>

#include "FuzzCheck.h"
#include "slam/service/WifiProvisioningText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using veyrun::fuzz::check;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<QString> text = veyrun::decodeStrictUtf8(bytes);
  if (!text) return 0;
  check(text->toUtf8() == bytes);

  const QList<veyrun::DeviceWiFiResult> networks = veyrun::parseWifiList(*text);
  QSet<QString> ssids;
  for (qsizetype i = 0; i < networks.size(); ++i) {
    const QString& ssid = networks[i].ssid;
    check(!ssid.isEmpty() && !ssid.contains(u'\n'));
    check(!ssids.contains(ssid));
    ssids.insert(ssid);
    if (i > 0) check(networks[i - 1].level >= networks[i].level);
    (void)networks[i].toString();
  }
  for (const veyrun::DeviceWiFiHistory& entry : veyrun::parseWifiHistory(*text)) {
    check(!entry.ssid.contains(u'\n') && !entry.ssid.contains(u'\t'));
  }
  const std::optional<veyrun::DeviceWiFiStatus> status = veyrun::parseWifiStatus(*text);
  check(status.has_value() == !text->isEmpty());
  if (status) {
    check(!status->ssid || !status->ssid->contains(u'='));
    (void)status->toString();
  }
  return 0;
}
