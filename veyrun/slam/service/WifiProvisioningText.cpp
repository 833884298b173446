/*
 * Turns a scanner's provisioning answers into typed results. decodeStrictUtf8 makes text of the
 * bytes, and the three parsers work on views into such text, copying out the fields they keep, so
 * results may outlive it. The scan and history parsers share small readers that give an empty
 * field or 0 for what is absent or unreadable, so an odd line does not stop the rest.
 */
#include "slam/service/WifiProvisioningText.h"

#include <algorithm>

#include <QSet>
#include <QStringDecoder>

namespace veyrun {
namespace {

// Lines at "\n"; a CR before the line feed belongs to the line ending, not to the last field.
QList<QStringView> linesOf(QStringView text) {
  QList<QStringView> lines = text.split(u'\n');
  for (QStringView& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  return lines;
}

// "-55" gives -55; an empty field or "x" gives 0.
int numberOr0(QStringView field) {
  bool ok = false;
  const int value = field.toInt(&ok, 10);
  return ok ? value : 0;
}

QStringView fieldAt(const QList<QStringView>& fields, qsizetype index) {
  return index < fields.size() ? fields[index] : QStringView();
}

}  // namespace

std::optional<QString> decodeStrictUtf8(QByteArrayView bytes) {
  // A BOM is part of the text the scanner sent, so it is kept.
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
  // decode returns a lazy object, and making the QString from it runs the decoder, so hasError
  // must be asked after this line. Being stateless, the decoder also reports a sequence cut off at
  // the end as an error.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

QList<DeviceWiFiResult> parseWifiList(QStringView text) {
  const QList<QStringView> lines = linesOf(text);
  QList<DeviceWiFiResult> results;
  QSet<QString> seen;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    const QList<QStringView> fields = lines[i].split(u'\t');
    DeviceWiFiResult result{.bssid = fieldAt(fields, 0).toString(),
                            .ssid = fieldAt(fields, 4).toString(),
                            .frequency = numberOr0(fieldAt(fields, 1)),
                            .level = numberOr0(fieldAt(fields, 2)),
                            .flags = fieldAt(fields, 3).toString()};
    // Runs before the sort, so text order decides: of two lines for one SSID with levels -70 and
    // -40, the -70 one stays.
    if (result.ssid.isEmpty() || seen.contains(result.ssid)) continue;
    seen.insert(result.ssid);
    results.append(std::move(result));
  }
  // Stable, so networks of equal level keep the scanner's order. An unreadable level counts as 0
  // and sorts ahead of negative ones.
  std::stable_sort(
      results.begin(), results.end(),
      [](const DeviceWiFiResult& a, const DeviceWiFiResult& b) { return a.level > b.level; });
  return results;
}

QList<DeviceWiFiHistory> parseWifiHistory(QStringView text) {
  const QList<QStringView> lines = linesOf(text);
  if (lines.isEmpty()) return {};
  // The header "id/ssid" gives 2 columns. One without "/" gives 1, and then the SSID is left
  // unset.
  const qsizetype columns = lines.first().split(u'/').size();
  QList<DeviceWiFiHistory> entries;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    const QList<QStringView> fields = lines[i].split(u'\t');
    DeviceWiFiHistory entry;
    if (columns > 0) entry.index = numberOr0(fieldAt(fields, 0));
    if (columns > 1) entry.ssid = fieldAt(fields, 1).toString();
    entries.append(std::move(entry));
  }
  return entries;
}

std::optional<DeviceWiFiStatus> parseWifiStatus(QStringView text) {
  // A non-empty text without a usable line still gives a status, with its default fields.
  if (text.isEmpty()) return std::nullopt;
  DeviceWiFiStatus status;
  for (const QStringView line : text.split(u'\n')) {
    const QList<QStringView> parts = line.split(u'=');
    // "ssid=" has two parts and sets an empty name; "ssid=a=b" has three and is skipped.
    if (parts.size() != 2) continue;
    const QStringView key = parts[0];
    const QString value = parts[1].toString();
    if (key == u"ssid") {
      status.ssid = value;
    } else if (key == u"bssid") {
      status.bssid = value;
    } else if (key == u"ip_address") {
      status.ip = value;
    } else if (key == u"address") {
      status.address = value;
    } else if (key == u"wpa_state") {
      status.state = wpaStateParse(value);
    } else if (key == u"mode") {
      status.mode = wpaModeFromText(value);
    }
  }
  return status;
}

}  // namespace veyrun
