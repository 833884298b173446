/*
 * Flattens status sections into variant maps for QML, collects a scanner's error lines and fetches
 * catalogue texts. toVariant keeps the order of blocks and rows and hands each row to rowVariant,
 * with the enums turned into strings on the way. errorLinesOf puts a protocol warning ahead of the
 * device's own errors. The results are fresh copies, so a later change of the device shows only
 * after another call.
 */
#include "slam/status_dialog/StatusInfo.h"

#include <QVariantMap>

#include "app/Messages.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamSeries2nd.h"

namespace veyrun::work {
namespace {

QString kindName(StatusSectionKind kind) {
  switch (kind) {
    case StatusSectionKind::heading:
      return QStringLiteral("heading");
    case StatusSectionKind::errors:
      return QStringLiteral("errors");
    case StatusSectionKind::controls:
      return QStringLiteral("controls");
    case StatusSectionKind::rows:
      // Leaving the switch here lets rows share the final return, which also covers a value
      // outside the enum. Without a default label the compiler can warn when a new kind is not
      // handled.
      break;
  }
  return QStringLiteral("rows");
}

QVariantMap rowVariant(const StatusInfoItem& item, bool isZh) {
  return {
      {QStringLiteral("title"), item.title},
      {QStringLiteral("value"), item.value},
      {QStringLiteral("halfWidth"), isHalfWidth(item, isZh)},
      {QStringLiteral("kind"), item.kind == StatusValueKind::safetyButton ? QStringLiteral("safety")
                                                                          : QStringLiteral("text")},
      {QStringLiteral("accent"), item.accent},
      {QStringLiteral("enabled"), item.enabled}};
}

std::optional<SdkStatus> sdkOf(const SlamDevice& device) {
  // The pointer form of dynamic_cast yields null for another kind of device, which then has no
  // status to report.
  if (const auto* gen2 = dynamic_cast<const SlamSeries2nd*>(&device)) return gen2->sdkStatus();
  return std::nullopt;
}

}  // namespace

QVariantList toVariant(const StatusSections& sections, bool isZh) {
  QVariantList out;
  for (const StatusInfoBlock& block : sections) {
    QVariantList rows;
    for (const StatusInfoItem& item : block.children) rows.push_back(rowVariant(item, isZh));
    out.push_back(QVariantMap{{QStringLiteral("title"), block.title},
                              {QStringLiteral("kind"), kindName(block.kind)},
                              {QStringLiteral("lines"), block.lines},
                              {QStringLiteral("rows"), rows}});
  }
  return out;
}

QStringList errorLinesOf(const SlamDevice& device) {
  QStringList lines;
  const SlamDeviceType type = device.deviceType();
  if (type != SlamDeviceType::pellar && type != SlamDeviceType::unknown) {
    const auto sdk = sdkOf(device);
    // Three states are told apart: no status yet, a status without a version, and a version that
    // is present but empty. Only the last one adds the line.
    if (sdk && sdk->ruleJsonVersion && sdk->ruleJsonVersion->isEmpty()) {
      lines << QStringLiteral("协议版本异常");
    }
  }
  lines << device.errors();
  return lines;
}

QString statusText(const char* key, const char* english) {
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString statusText(const char* key, const char* english, const QString& argument) {
  // The argument is filled into the English fallback here and also passed on its own, for a
  // catalogue text with its own placeholder.
  return Messages::text(QString::fromLatin1(key), QString::fromUtf8(english).arg(argument),
                        {argument});
}

}  // namespace veyrun::work
