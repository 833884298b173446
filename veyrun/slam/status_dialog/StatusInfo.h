#pragma once

#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace veyrun {
class SlamDevice;
}

namespace veyrun::work {

// What a row shows in place of its value text.
enum class StatusValueKind {
  text,
  // The battery's safety-status button; `accent` says it is red, `enabled` whether it opens.
  safetyButton,
};

// One labelled value row (StatusInfoItem): the value is already its text, empty when absent.
struct StatusInfoItem {
  QString title;
  QString value{};
  bool fullWidth = false;
  StatusValueKind kind = StatusValueKind::text;
  bool accent = false;
  bool enabled = false;
};

// What a section holds besides rows.
enum class StatusSectionKind {
  rows,
  heading,   // its title only
  errors,    // error lines in red
  controls,  // the motor-speed field or the log switch
};

// One titled section (StatusInfoBlock) of a status view.
struct StatusInfoBlock {
  QString title;
  std::vector<StatusInfoItem> children{};
  StatusSectionKind kind = StatusSectionKind::rows;
  QStringList lines{};
};

using StatusSections = std::vector<StatusInfoBlock>;

[[nodiscard]] inline StatusInfoItem halfRow(QString title, QString value) {
  return {.title = std::move(title), .value = std::move(value), .fullWidth = false};
}
[[nodiscard]] inline StatusInfoItem fullRow(QString title, QString value) {
  return {.title = std::move(title), .value = std::move(value), .fullWidth = true};
}

// Whether a row takes 45 % of its section: only in Chinese, and only when not full-width.
[[nodiscard]] inline bool isHalfWidth(const StatusInfoItem& item, bool isZh) {
  return isZh && !item.fullWidth;
}

// The sections as QML lays them out: maps with "title", "kind" ("rows", "heading", "errors",
// "controls"), "lines" and "rows" (each "title", "value", "halfWidth", "kind" ("text" or
// "safety"), "accent", "enabled").
[[nodiscard]] QVariantList toVariant(const StatusSections& sections, bool isZh);

// The error lines of a scanner (_buildErrorModule): for a second-generation scanner whose
// algorithm status has an empty protocol version, first "协议版本异常"; then its errors.
[[nodiscard]] QStringList errorLinesOf(const SlamDevice& device);

// The catalogue text of `key` in the current language, else `english`.
[[nodiscard]] QString statusText(const char* key, const char* english);
// The same for a message with one parameter.
[[nodiscard]] QString statusText(const char* key, const char* english, const QString& argument);

}  // namespace veyrun::work
